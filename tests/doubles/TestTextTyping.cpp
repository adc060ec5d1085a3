#include "doubles/TestTextTyping.h"

bool TestTextTyping::type(const QString& text) {
    if (!available || failing)
        return false;
    typed.append(text);
    return true;
}

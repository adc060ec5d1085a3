#include "doubles/TestSyntheticEvents.h"

bool TestSyntheticEvents::postKey(quint16 keyCode, quint64 modifierFlags) {
    if (!available)
        return false;
    posted.push_back({keyCode, modifierFlags});
    return true;
}

bool TestSyntheticEvents::typeText(const QString& text) {
    if (!available)
        return false;
    typed << text;
    return true;
}

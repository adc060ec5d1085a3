#include "UnavailableTextTyping.h"

bool UnavailableTextTyping::isAvailable() const {
    return false;
}

bool UnavailableTextTyping::type(const QString&) {
    return false;
}

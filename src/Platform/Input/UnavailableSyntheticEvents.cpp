#include "UnavailableSyntheticEvents.h"

bool UnavailableSyntheticEvents::postKey(quint16, quint64) {
    return false;
}

bool UnavailableSyntheticEvents::typeText(const QString&) {
    return false;
}

QString UnavailableSyntheticEvents::mechanism() const {
    return QStringLiteral("unavailable input");
}

#include "TypeManagerError.h"

TypeManagerError::TypeManagerError(Kind kind)
    : errorKind(kind) {}

QString TypeManagerError::description() const {
    switch (errorKind) {
    case Kind::NoFrontmostApp:
        return QStringLiteral("No previously frontmost application stored");
    case Kind::EventCreationFailed:
        return QStringLiteral("Failed to create key event");
    case Kind::EventPostingFailed:
        return QStringLiteral("Failed to post keyboard event");
    }
    return {};
}

#include "PasteboardReadError.h"

QString PasteboardReadError::description() const {
    switch (errorKind) {
    case Kind::TooLarge:
        return QStringLiteral("The clipboard holds more than can be saved");
    case Kind::NoAnswer:
        return QStringLiteral("The clipboard's owner did not hand out its contents");
    case Kind::TooSlow:
        return QStringLiteral("The clipboard's owner was too slow to hand out its contents");
    }
    return {};
}

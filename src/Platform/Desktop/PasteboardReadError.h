#pragma once

#include <QString>

// Why the pasteboard's contents could not be taken in whole.
class PasteboardReadError {
public:
    enum class Kind {
        // More data than a copy is allowed to hold.
        TooLarge,
        // The owner stopped answering, or refused to say what it offers.
        NoAnswer,
        // The owner answers, but had not handed everything out when the time for it ran out.
        TooSlow,
    };

    explicit PasteboardReadError(Kind kind)
        : errorKind(kind) {}
    Kind kind() const { return errorKind; }
    QString description() const;

private:
    Kind errorKind;
};

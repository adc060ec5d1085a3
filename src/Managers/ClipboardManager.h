#pragma once

#include "Models/Emoji.h"

#include <QString>

#include <optional>

class Pasteboard;

// Copies an emoji's text to the general pasteboard, marked so that clipboard histories leave it
// out.
class ClipboardManager {
public:
    static const QString emojiCopiedNotification;

    static ClipboardManager& shared();

    // Replaces the pasteboard contents with `text`; true when the pasteboard took the text.
    // `emoji` is the record the text came from, for the log and the notification.
    bool copyToClipboard(const QString& text, const std::optional<Emoji>& emoji = std::nullopt);

    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

private:
    ClipboardManager();

    void report(bool copied, const QString& text, const std::optional<Emoji>& emoji);

    Pasteboard& pasteboard;
    const QString concealedType;
};

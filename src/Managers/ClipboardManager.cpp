#include "ClipboardManager.h"

#include "Managers/TypedText.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace {
// The org.nspasteboard convention only asks for the type; the data is our product word.
const QByteArray kConcealedData = QByteArrayLiteral("marblequill");
// What KDE's Klipper and other Linux clipboard managers look for to skip an entry.
const QString kPasswordManagerHintType = QStringLiteral("x-kde-passwordManagerHint");
const QByteArray kPasswordManagerHintData = QByteArrayLiteral("secret");
} // namespace

const QString ClipboardManager::emojiCopiedNotification =
    QStringLiteral("ClipboardManager.emojiCopied");

ClipboardManager& ClipboardManager::shared() {
    static ClipboardManager manager;
    return manager;
}

ClipboardManager::ClipboardManager()
    : pasteboard(Pasteboard::general())
    , concealedType(QStringLiteral("org.nspasteboard.ConcealedType")) {}

bool ClipboardManager::copyToClipboard(const QString& text, const std::optional<Emoji>& emoji) {
    if (TypedText::holdsControlCharacter(text)) {
        Log::line(QStringLiteral("ClipboardManager: Refused to copy '%1': it holds control "
                                 "characters")
                      .arg(text));
        return false;
    }
    // One write replaces everything that was there: the text and both markers arrive together,
    // so no clipboard manager ever sees the text without them.
    const bool copied =
        pasteboard.writeItem(text, {{concealedType, kConcealedData},
                                    {kPasswordManagerHintType, kPasswordManagerHintData}});
    report(copied, text, emoji);
    return copied;
}

void ClipboardManager::report(bool copied, const QString& text, const std::optional<Emoji>& emoji) {
    if (!copied) {
        Log::line(QStringLiteral("ClipboardManager: Failed to copy to clipboard"));
        return;
    }
    if (!emoji) {
        Log::line(QStringLiteral("ClipboardManager: Copied '%1' to clipboard").arg(text));
        return;
    }
    Log::line(QStringLiteral("ClipboardManager: Copied emoji '%1' (%2) to clipboard")
                  .arg(emoji->name, emoji->character));
    NotificationCenter::defaultCenter().post(
        emojiCopiedNotification, this, {{QStringLiteral("emoji"), QVariant::fromValue(*emoji)}});
}

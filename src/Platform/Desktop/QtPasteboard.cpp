#include "QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

// QGuiApplication::clipboard() aborts the process when there is no GUI application.
QClipboard* systemClipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

// The clipboard hands back our own item only while the window system has made us the owner.
bool offer(QMimeData* item) {
    QClipboard* clipboard = systemClipboard();
    if (!clipboard) {
        delete item;
        return false;
    }
    clipboard->setMimeData(item, QClipboard::Clipboard);
    return clipboard->mimeData(QClipboard::Clipboard) == item;
}

} // namespace

std::optional<QString> QtPasteboard::string() const {
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData* contents = clipboard->mimeData(QClipboard::Clipboard);
    if (!contents || !(contents->hasFormat(kPlainText) || contents->hasFormat(kPlainTextUtf8)))
        return std::nullopt;
    return contents->text();
}

void QtPasteboard::clearContents() {
    if (QClipboard* clipboard = systemClipboard())
        clipboard->clear(QClipboard::Clipboard);
}

bool QtPasteboard::writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) {
    auto* item = new QMimeData;
    item->setText(text);
    for (auto it = extraTypes.begin(); it != extraTypes.end(); ++it)
        item->setData(it.key(), it.value());
    return offer(item);
}

Result<PasteboardContents, PasteboardReadError> QtPasteboard::contents(qsizetype byteLimit) {
    using Read = Result<PasteboardContents, PasteboardReadError>;
    QClipboard* clipboard = systemClipboard();
    const QMimeData* held = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    PasteboardContents contents;
    if (!held)
        return Read::success(contents);
    for (const QString& type : held->formats()) {
        const QByteArray data = held->data(type);
        if (contents.byteSize() + data.size() > byteLimit)
            return Read::failure(PasteboardReadError(PasteboardReadError::Kind::TooLarge));
        contents.types.append(type);
        contents.representations.append({type, data, type});
    }
    return Read::success(contents);
}

bool QtPasteboard::setContents(const PasteboardContents& contents) {
    if (contents.isEmpty()) {
        clearContents();
        return true;
    }
    auto* item = new QMimeData;
    for (const PasteboardRepresentation& representation : contents.representations)
        item->setData(representation.type, representation.data);
    return offer(item);
}

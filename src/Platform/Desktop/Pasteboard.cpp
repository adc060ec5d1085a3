#include "Pasteboard.h"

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

} // namespace

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<QString> Pasteboard::string() const {
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData* contents = clipboard->mimeData(QClipboard::Clipboard);
    if (!contents || !(contents->hasFormat(kPlainText) || contents->hasFormat(kPlainTextUtf8)))
        return std::nullopt;
    return contents->text();
}

void Pasteboard::clearContents() {
    if (QClipboard* clipboard = systemClipboard())
        clipboard->clear(QClipboard::Clipboard);
}

bool Pasteboard::setString(const QString& text) {
    return writeItem(text, {});
}

bool Pasteboard::writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) {
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return false;
    auto* item = new QMimeData;
    item->setText(text);
    for (auto it = extraTypes.begin(); it != extraTypes.end(); ++it)
        item->setData(it.key(), it.value());
    clipboard->setMimeData(item, QClipboard::Clipboard);
    // The clipboard hands back our own item only while the window system has made us the owner.
    return clipboard->mimeData(QClipboard::Clipboard) == item;
}

#include "TestPasteboard.h"

const QString TestPasteboard::textType = QStringLiteral("text/plain;charset=utf-8");

std::optional<QString> TestPasteboard::string() const {
    if (const PasteboardRepresentation* text = current.representation(textType))
        return QString::fromUtf8(text->data);
    return std::nullopt;
}

void TestPasteboard::clearContents() {
    setContents({});
}

bool TestPasteboard::writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) {
    PasteboardContents item;
    item.types.append(textType);
    item.representations.append({textType, text.toUtf8(), textType});
    for (auto it = extraTypes.begin(); it != extraTypes.end(); ++it) {
        item.types.append(it.key());
        item.representations.append({it.key(), it.value(), it.key()});
    }
    return setContents(item);
}

Result<PasteboardContents, PasteboardReadError> TestPasteboard::contents(qsizetype byteLimit) {
    using Read = Result<PasteboardContents, PasteboardReadError>;
    if (readError)
        return Read::failure(*readError);
    if (current.byteSize() > byteLimit)
        return Read::failure(PasteboardReadError(PasteboardReadError::Kind::TooLarge));
    return Read::success(current);
}

bool TestPasteboard::setContents(const PasteboardContents& contents) {
    current = contents;
    onRead = {};
    return true;
}

void TestPasteboard::notifyOnNextRead(std::function<void()> callback) {
    onRead = std::move(callback);
}

void TestPasteboard::simulateRead() {
    if (auto callback = std::exchange(onRead, {}))
        callback();
}

#include "X11Pasteboard.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/X11/X11SelectionReader.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>

#include <atomic>
#include <thread>

namespace {

const QString kUtf8Text = QStringLiteral("UTF8_STRING");
// Plain text is asked for under these names; TEXT leaves the encoding to us. No STRING: it is
// Latin-1, which has no emoji.
const QStringList kTextTargets{kUtf8Text, QStringLiteral("text/plain;charset=utf-8"),
                               QStringLiteral("text/plain"), QStringLiteral("TEXT")};
// Enough for any text a user copies; the plain-text read never takes an image along.
constexpr qsizetype kTextLimit = 64 * 1024 * 1024;

X11SelectionReader::Clock::time_point deadlineAfter(std::chrono::milliseconds budget) {
    const auto now = X11SelectionReader::Clock::now();
    return budget >= std::chrono::duration_cast<std::chrono::milliseconds>(
                         X11SelectionReader::Clock::time_point::max() - now)
               ? X11SelectionReader::Clock::time_point::max()
               : now + budget;
}

bool qtHoldsClipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::clipboard()->ownsClipboard();
}

} // namespace

X11Pasteboard::X11Pasteboard(QByteArray displayName)
    : displayName(std::move(displayName))
    , owner(X11SelectionOwner::open(this->displayName)) {}

template <typename T> T X11Pasteboard::whileServing(const std::function<T()>& read) const {
    if (!qtHoldsClipboard())
        return read();
    std::optional<T> result;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        result = read();
        done = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    reader.join();
    return *result;
}

std::optional<QString> X11Pasteboard::string() const {
    if (!owner)
        return std::nullopt;
    if (const std::optional<PasteboardContents> held = owner->held()) {
        const PasteboardRepresentation* text = held->representation(kUtf8Text);
        return text ? std::optional(QString::fromUtf8(text->data)) : std::nullopt;
    }
    const std::optional<QByteArray> text = whileServing<std::optional<QByteArray>>(
        [this] { return X11SelectionReader(displayName).read(kUtf8Text.toLatin1(), kTextLimit); });
    return text ? std::optional(QString::fromUtf8(*text)) : std::nullopt;
}

void X11Pasteboard::clearContents() {
    if (owner)
        owner->clear();
}

bool X11Pasteboard::writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) {
    PasteboardContents item;
    item.types = QStringList{QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP")};
    const QByteArray utf8 = text.toUtf8();
    for (const QString& target : kTextTargets) {
        item.types.append(target);
        item.representations.append({target, utf8, kUtf8Text});
    }
    for (auto it = extraTypes.begin(); it != extraTypes.end(); ++it) {
        item.types.append(it.key());
        item.representations.append({it.key(), it.value(), it.key()});
    }
    return setContents(item);
}

Result<PasteboardContents, PasteboardReadError> X11Pasteboard::contents(qsizetype byteLimit) {
    return contentsWithin(byteLimit, std::chrono::milliseconds::max());
}

X11Pasteboard::Read X11Pasteboard::contentsWithin(qsizetype byteLimit,
                                                  std::chrono::milliseconds budget) {
    if (!owner)
        return Read::failure(PasteboardReadError(PasteboardReadError::Kind::NoAnswer));
    if (const std::optional<PasteboardContents> held = owner->held()) {
        if (held->byteSize() > byteLimit)
            return Read::failure(PasteboardReadError(PasteboardReadError::Kind::TooLarge));
        return Read::success(*held);
    }
    const auto deadline = deadlineAfter(budget);
    return whileServing<Read>([this, byteLimit, deadline] {
        return X11SelectionReader(displayName).readAll(byteLimit, deadline);
    });
}

void X11Pasteboard::readContents(qsizetype byteLimit, std::chrono::milliseconds budget,
                                 std::function<void(Read)> completion) {
    if (!owner || owner->held()) {
        completion(contents(byteLimit));
        return;
    }
    const auto deadline = deadlineAfter(budget);
    std::thread([display = displayName, byteLimit, deadline,
                 completion = std::move(completion)]() mutable {
        X11SelectionReader reader(display);
        Dispatch::mainAsync([completion = std::move(completion),
                             read = reader.readAll(byteLimit, deadline)] { completion(read); });
        reader.drainAbandonedTransfer();
    }).detach();
}

bool X11Pasteboard::setContents(const PasteboardContents& contents) {
    if (!owner)
        return false;
    if (contents.isEmpty()) {
        owner->clear();
        return true;
    }
    return owner->own(contents);
}

void X11Pasteboard::notifyOnNextRead(std::function<void()> callback,
                                     std::optional<quint64> readerWindow) {
    if (owner)
        owner->notifyOnNextRead(std::move(callback), readerWindow);
}

void X11Pasteboard::notifyOnAskBy(std::function<void()> callback, quint64 readerWindow) {
    if (owner)
        owner->notifyOnAskBy(std::move(callback), xcb_window_t(readerWindow));
}

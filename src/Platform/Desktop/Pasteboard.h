#pragma once

#include "Platform/Desktop/PasteboardContents.h"
#include "Platform/Desktop/PasteboardReadError.h"
#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The system's general pasteboard (the CLIPBOARD selection on X11). Contents we write are
// served by this process for as long as it owns the pasteboard. Main thread only.
class Pasteboard {
public:
    using Read = Result<PasteboardContents, PasteboardReadError>;

    virtual ~Pasteboard() = default;

    // The pasteboard of the installed desktop platform.
    static Pasteboard& general();

    // The plain text on the pasteboard, absent when it holds none (for example only an image).
    virtual std::optional<QString> string() const = 0;
    // True where only an application whose window has the keyboard focus may replace the
    // contents (Wayland): write before that window hides.
    virtual bool acceptsWritesOnlyWithFocus() const { return false; }
    // Discards whatever is on the pasteboard.
    virtual void clearContents() = 0;
    // Replaces the contents with the plain text alone; true when we own the pasteboard after.
    bool setString(const QString& text) { return writeItem(text, {}); }
    // Replaces the contents with one item: the plain text plus data under further MIME types.
    virtual bool writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) = 0;

    // Everything the pasteboard holds, every type with its bytes, unless the data total more
    // than `byteLimit`. Empty contents when nothing holds the pasteboard.
    virtual Result<PasteboardContents, PasteboardReadError> contents(qsizetype byteLimit) = 0;
    // The same contents, given up on (TooSlow) once the owner has taken `budget` in all. Where
    // the platform cannot tell the total, its own waits for each answer bound the read.
    virtual Read contentsWithin(qsizetype byteLimit, std::chrono::milliseconds budget);
    // The same as `contentsWithin`, read without holding up the main thread where the platform
    // can read elsewhere. `completion` runs once on the main thread, possibly before this
    // returns.
    virtual void readContents(qsizetype byteLimit, std::chrono::milliseconds budget,
                              std::function<void(Read)> completion);
    // Replaces the contents with exactly these types and bytes; true when we own the
    // pasteboard after.
    virtual bool setContents(const PasteboardContents& contents) = 0;
    // Runs `callback` once, on the main thread, right after another application has been handed
    // the data of what we wrote last; never if other contents replace it first. With
    // `readerWindow`, only a read by the application that made that window counts (a clipboard
    // manager copying at once does not).
    virtual void notifyOnNextRead(std::function<void()> callback,
                                  std::optional<quint64> readerWindow) = 0;
    // Runs `callback` once, on the main thread, once the application that made `readerWindow`
    // has asked anything about what we wrote last (which types it has, say) and been answered,
    // at once when it already has; never if other contents replace it first, nor where reads
    // are not seen.
    virtual void notifyOnAskBy(std::function<void()> /*callback*/, quint64 /*readerWindow*/) {}
    // Whether reads are seen at all: where not, `notifyOnNextRead` never calls back.
    virtual bool seesReads() const { return false; }
};

#pragma once

#include "Platform/Desktop/Pasteboard.h"
#include "Platform/X11/X11SelectionOwner.h"

#include <QByteArray>

#include <functional>
#include <memory>

// The CLIPBOARD selection: written through our own selection owner, read as any other client
// reads it, on a connection of the read's own. Without an X server every write fails and
// reads find nothing.
class X11Pasteboard : public Pasteboard {
public:
    explicit X11Pasteboard(QByteArray displayName);

    std::optional<QString> string() const override;
    void clearContents() override;
    bool writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) override;
    Result<PasteboardContents, PasteboardReadError> contents(qsizetype byteLimit) override;
    Read contentsWithin(qsizetype byteLimit, std::chrono::milliseconds budget) override;
    // On a thread of its own, which goes on after the answer only to release an owner whose
    // transfer in increments was given up.
    void readContents(qsizetype byteLimit, std::chrono::milliseconds budget,
                      std::function<void(Read)> completion) override;
    bool setContents(const PasteboardContents& contents) override;
    void notifyOnNextRead(std::function<void()> callback,
                          std::optional<quint64> readerWindow) override;
    void notifyOnAskBy(std::function<void()> callback, quint64 readerWindow) override;
    bool seesReads() const override { return owner != nullptr; }

private:
    // Runs a read; while Qt's own clipboard holds the selection, on a thread of its own with
    // the event loop turning, so that Qt can answer it.
    template <typename T> T whileServing(const std::function<T()>& read) const;

    QByteArray displayName;
    std::unique_ptr<X11SelectionOwner> owner;
};

#pragma once

#include "Platform/Desktop/QtPasteboard.h"

#include <memory>

class WaylandDataControlClipboard;

// The Wayland clipboard. Where the compositor offers data control, it is read, written and
// cleared through it alone, without needing the focus: what another application copied comes
// back after our panel has gone, a write lands in order after the one before, and the
// compositor tells us when a client reads what we offer. Without data control, the clipboard is
// Qt's, which the compositor accepts only while one of our windows has the keyboard focus, and
// what another application copied cannot be put back once the panel has hidden.
class WaylandPasteboard : public QtPasteboard {
public:
    // `dataControl` may be null.
    explicit WaylandPasteboard(std::unique_ptr<WaylandDataControlClipboard> dataControl);
    ~WaylandPasteboard() override;

    std::optional<QString> string() const override;
    bool acceptsWritesOnlyWithFocus() const override { return !dataControl; }
    void clearContents() override;
    bool writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) override;
    Result<PasteboardContents, PasteboardReadError> contents(qsizetype byteLimit) override;
    Read contentsWithin(qsizetype byteLimit, std::chrono::milliseconds budget) override;
    bool setContents(const PasteboardContents& contents) override;
    // Any client's read counts: the compositor does not say whose it is.
    void notifyOnNextRead(std::function<void()> callback,
                          std::optional<quint64> readerWindow) override;
    void notifyOnAskBy(std::function<void()> callback, quint64 readerWindow) override;
    bool seesReads() const override { return dataControl != nullptr; }

private:
    bool ownedThroughQt() const;

    std::unique_ptr<WaylandDataControlClipboard> dataControl;
};

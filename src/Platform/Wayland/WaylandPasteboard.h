#pragma once

#include "Platform/Desktop/QtPasteboard.h"

#include <memory>

class WaylandDataControlClipboard;

// The Wayland clipboard: written through Qt, which the compositor accepts only while one of
// our windows has the keyboard focus; saved and put back through data control where the
// compositor offers it, so that the earlier contents return after our panel has gone.
// Without data control, what another application copied is read through Qt too and cannot be
// put back once the panel has hidden.
class WaylandPasteboard : public QtPasteboard {
public:
    // `dataControl` may be null.
    explicit WaylandPasteboard(std::unique_ptr<WaylandDataControlClipboard> dataControl);
    ~WaylandPasteboard() override;

    bool acceptsWritesOnlyWithFocus() const override { return true; }
    Result<PasteboardContents, PasteboardReadError> contents(qsizetype byteLimit) override;
    Read contentsWithin(qsizetype byteLimit, std::chrono::milliseconds budget) override;
    bool setContents(const PasteboardContents& contents) override;

private:
    bool ownedThroughQt() const;

    std::unique_ptr<WaylandDataControlClipboard> dataControl;
};

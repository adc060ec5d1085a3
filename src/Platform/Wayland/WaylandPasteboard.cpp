#include "WaylandPasteboard.h"

#include "Platform/Wayland/WaylandDataControlClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

WaylandPasteboard::WaylandPasteboard(std::unique_ptr<WaylandDataControlClipboard> dataControl)
    : dataControl(std::move(dataControl)) {}

WaylandPasteboard::~WaylandPasteboard() = default;

// Data we offer through Qt is served by this thread's event loop: Qt reads it without asking
// the compositor, where a read through data control would wait for ourselves.
Result<PasteboardContents, PasteboardReadError> WaylandPasteboard::contents(qsizetype byteLimit) {
    return contentsWithin(byteLimit, std::chrono::milliseconds::max());
}

Pasteboard::Read WaylandPasteboard::contentsWithin(qsizetype byteLimit,
                                                   std::chrono::milliseconds budget) {
    if (!dataControl || ownedThroughQt())
        return QtPasteboard::contents(byteLimit);
    return dataControl->contents(byteLimit, QDeadlineTimer(budget));
}

bool WaylandPasteboard::setContents(const PasteboardContents& contents) {
    return dataControl ? dataControl->setContents(contents) : QtPasteboard::setContents(contents);
}

bool WaylandPasteboard::ownedThroughQt() const {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::clipboard()->ownsClipboard();
}

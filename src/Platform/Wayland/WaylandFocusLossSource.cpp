#include "WaylandFocusLossSource.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

constexpr int kSettleMs = 100;

} // namespace

WaylandFocusLossSource::WaylandFocusLossSource() {
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    QObject::connect(&settle, &QTimer::timeout, [this] { reportIfStillElsewhere(); });
}

WaylandFocusLossSource::~WaylandFocusLossSource() {
    stop();
}

bool WaylandFocusLossSource::start(Sink eventSink) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return false;
    sink = std::move(eventSink);
    focusSubscription =
        QObject::connect(application, &QGuiApplication::focusWindowChanged, application,
                         [this](QWindow* focused) { followFocus(focused != nullptr); });
    return true;
}

void WaylandFocusLossSource::stop() {
    QObject::disconnect(focusSubscription);
    settle.stop();
    sink = nullptr;
}

void WaylandFocusLossSource::followFocus(bool ownWindowFocused) {
    if (ownWindowFocused)
        settle.stop();
    else
        settle.start();
}

void WaylandFocusLossSource::reportIfStillElsewhere() {
    if (sink && !QGuiApplication::focusWindow())
        sink(InputEvent{InputEventType::applicationDeactivated, 0, 0, {}});
}

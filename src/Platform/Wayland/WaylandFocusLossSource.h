#pragma once

#include "Platform/Input/GlobalEventSource.h"

#include <QMetaObject>
#include <QTimer>

// Wayland shows no client the keys and clicks sent to others. What it does show is the keyboard
// focus leaving this application for another client's window, reported here as
// applicationDeactivated: there it is the one sign of the user working elsewhere.
class WaylandFocusLossSource : public GlobalEventSource {
public:
    WaylandFocusLossSource();
    ~WaylandFocusLossSource() override;

    bool start(Sink eventSink) override;
    void stop() override;

private:
    void followFocus(bool ownWindowFocused);
    void reportIfStillElsewhere();

    Sink sink;
    QMetaObject::Connection focusSubscription;
    // The focus may pass through no window of ours on its way between two of them (a window
    // mapping, a menu or an alert opening): it counts as gone only once it stays away.
    QTimer settle;
};

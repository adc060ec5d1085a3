#pragma once

#include "Platform/Input/EventTap.h"

#include <QObject>

#include <functional>
#include <memory>

// Recognises the one global shortcut, Control-Command-Space (Ctrl+Super+Space), before any
// application sees it, swallows it and reports it on the main queue.
class HotkeyManager : public QObject {
    Q_OBJECT
public:
    static HotkeyManager& shared();
    ~HotkeyManager() override;

    // Called once per recognised press, on the main queue after the press was swallowed.
    std::function<void()> onHotkeyTriggered;

    // True when the tap is running afterwards (also when it already was); false when the
    // system refused it.
    bool start();
    void stop();
    bool isRunning() const { return running; }

    static EventTapScope shortcut();

private:
    HotkeyManager() = default;
    EventTap::Result handleTapEvent(InputEventType type);

    std::unique_ptr<EventTap> eventTap;
    bool running = false;
};

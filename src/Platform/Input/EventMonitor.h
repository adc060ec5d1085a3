#pragma once

#include "Platform/Input/InputEvent.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

class GlobalEventSource;
class LocalKeyEventFilter;
class QKeyEvent;

// Watches key and mouse presses without taking part in their delivery. Global monitors see
// presses sent to other applications and cannot stop them; local monitors see the key presses
// sent to this application before its windows do, and may consume them. Handlers run on the
// main thread, in the order they were added.
class EventMonitor {
public:
    using Token = quint64;
    using GlobalHandler = std::function<void(const InputEvent& event)>;
    // Returns the event to let it through, or nothing to consume it.
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent& event)>;

    explicit EventMonitor(GlobalEventSource& source);
    ~EventMonitor();
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

    // `mask` is a combination of InputEventMask bits. No token when the system reports no
    // such events.
    std::optional<Token> addGlobal(quint64 mask, GlobalHandler handler);
    // Key presses only: no token for a mask without InputEventMask::keyDown.
    std::optional<Token> addLocal(quint64 mask, LocalHandler handler);
    void removeMonitor(Token token);

private:
    struct GlobalMonitor {
        quint64 mask;
        GlobalHandler handler;
    };

    void deliverGlobal(const InputEvent& event);
    bool consumesLocal(const QKeyEvent& event);
    static bool isForThisApplication(const InputEvent& event);

    GlobalEventSource& source;
    std::map<Token, GlobalMonitor> globalMonitors;
    std::map<Token, LocalHandler> localMonitors;
    std::unique_ptr<LocalKeyEventFilter> localFilter;
    Token nextToken = 1;
};

#include "EventMonitor.h"

#include "Platform/Input/GlobalEventSource.h"
#include "Platform/Input/LocalKeyEventFilter.h"
#include "Platform/Input/QtKeyTranslation.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>

#include <vector>

EventMonitor::EventMonitor(GlobalEventSource& source)
    : source(source) {}

EventMonitor::~EventMonitor() {
    if (!globalMonitors.empty())
        source.stop();
}

std::optional<EventMonitor::Token> EventMonitor::addGlobal(quint64 mask, GlobalHandler handler) {
    if (globalMonitors.empty() &&
        !source.start([this](const InputEvent& event) { deliverGlobal(event); }))
        return std::nullopt;
    const Token token = nextToken++;
    globalMonitors.emplace(token, GlobalMonitor{mask, std::move(handler)});
    return token;
}

std::optional<EventMonitor::Token> EventMonitor::addLocal(quint64 mask, LocalHandler handler) {
    if (!(mask & InputEventMask::keyDown) || !QCoreApplication::instance())
        return std::nullopt;
    if (!localFilter) {
        localFilter = std::make_unique<LocalKeyEventFilter>(
            [this](const QKeyEvent& event) { return consumesLocal(event); });
        QCoreApplication::instance()->installEventFilter(localFilter.get());
    }
    const Token token = nextToken++;
    localMonitors.emplace(token, std::move(handler));
    return token;
}

void EventMonitor::removeMonitor(Token token) {
    if (globalMonitors.erase(token) && globalMonitors.empty())
        source.stop();
    if (localMonitors.erase(token) && localMonitors.empty())
        localFilter.reset();
}

void EventMonitor::deliverGlobal(const InputEvent& event) {
    if (isForThisApplication(event))
        return;
    // Handlers may remove monitors while the event is being delivered.
    std::vector<Token> tokens;
    for (const auto& [token, monitor] : globalMonitors) {
        if (monitor.mask & InputEventMask::of(event.type))
            tokens.push_back(token);
    }
    for (Token token : tokens) {
        const auto found = globalMonitors.find(token);
        if (found != globalMonitors.end())
            found->second.handler(event);
    }
}

bool EventMonitor::consumesLocal(const QKeyEvent& keyEvent) {
    if (QtKeyTranslation::isModifierKey(keyEvent.key()))
        return false;
    std::optional<InputEvent> event = QtKeyTranslation::keyDown(keyEvent);
    std::vector<Token> tokens;
    for (const auto& entry : localMonitors)
        tokens.push_back(entry.first);
    // Each handler sees what the one before it let through.
    for (Token token : tokens) {
        const auto found = localMonitors.find(token);
        if (found == localMonitors.end())
            continue;
        event = found->second(*event);
        if (!event)
            return true;
    }
    return false;
}

// The focus leaving this application is by definition about another one.
bool EventMonitor::isForThisApplication(const InputEvent& event) {
    switch (event.type) {
    case InputEventType::keyDown:
        return QGuiApplication::focusWindow() != nullptr;
    case InputEventType::leftMouseDown:
    case InputEventType::rightMouseDown:
        return QGuiApplication::topLevelAt(QCursor::pos()) != nullptr;
    default:
        return false;
    }
}

#include "HotkeyManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"

#include <QPointer>

HotkeyManager& HotkeyManager::shared() {
    static HotkeyManager instance;
    return instance;
}

HotkeyManager::~HotkeyManager() {
    stop();
}

EventTapScope HotkeyManager::shortcut() {
    return EventTapScope::shortcut(VirtualKey::Space, ModifierFlag::Control | ModifierFlag::Command,
                                   ModifierFlag::Shift | ModifierFlag::Option);
}

bool HotkeyManager::start() {
    if (running)
        return true;
    eventTap = InputPlatform::current().eventTaps().createTap(
        shortcut(),
        [this](InputEventType type, const InputEvent&) { return handleTapEvent(type); });
    if (!eventTap)
        return false;
    eventTap->setEnabled(true);
    running = true;
    return true;
}

void HotkeyManager::stop() {
    if (!running)
        return;
    if (eventTap)
        eventTap->setEnabled(false);
    eventTap.reset();
    running = false;
}

EventTap::Result HotkeyManager::handleTapEvent(InputEventType type) {
    if (type == InputEventType::tapDisabled) {
        if (eventTap)
            eventTap->setEnabled(true);
        return EventTap::Result::pass;
    }
    // The tap's scope is the shortcut: every press that reaches here is one.
    QPointer<HotkeyManager> self(this);
    Dispatch::mainAsync([self] {
        if (self && self->onHotkeyTriggered)
            self->onHotkeyTriggered();
    });
    return EventTap::Result::swallow;
}

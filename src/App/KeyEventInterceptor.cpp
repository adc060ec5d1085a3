#include "KeyEventInterceptor.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {

bool isArrow(quint16 keyCode) {
    return keyCode >= VirtualKey::LeftArrow && keyCode <= VirtualKey::UpArrow;
}

bool isNavigation(quint16 keyCode) {
    return keyCode == VirtualKey::Return || keyCode == VirtualKey::Tab ||
           keyCode == VirtualKey::Escape || keyCode == VirtualKey::KeypadEnter;
}

} // namespace

KeyEventInterceptor::KeyEventInterceptor(QObject* parent)
    : QObject(parent) {}

KeyEventInterceptor::~KeyEventInterceptor() {
    stop();
}

bool KeyEventInterceptor::start() {
    if (active)
        return true;
    eventTap = InputPlatform::current().eventTaps().createTap(
        EventTapScope::allKeys(), [this](InputEventType type, const InputEvent& event) {
            return handleTapEvent(type, event);
        });
    if (!eventTap)
        return false;
    eventTap->setEnabled(true);
    active = true;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    return true;
}

void KeyEventInterceptor::stop() {
    if (!active)
        return;
    if (eventTap)
        eventTap->setEnabled(false);
    eventTap.reset();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    active = false;
    onSpecialKey = nullptr;
    onCharacterInput = nullptr;
}

bool KeyEventInterceptor::eventFilter(QObject* watched, QEvent* event) {
    // A press reaches each widget under the pointer in turn; the window's press is the click.
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType() &&
        static_cast<QMouseEvent*>(event)->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        InputPlatform::current().eventTaps().separateHeldModifiers();
    return QObject::eventFilter(watched, event);
}

EventTap::Result KeyEventInterceptor::handleTapEvent(InputEventType type, const InputEvent& event) {
    if (type == InputEventType::tapDisabled) {
        if (eventTap)
            eventTap->setEnabled(true);
        return EventTap::Result::pass;
    }
    return handleKeyEvent(event.keyCode, event.modifierFlags, event.characters)
               ? EventTap::Result::swallow
               : EventTap::Result::pass;
}

bool KeyEventInterceptor::handleKeyEvent(quint16 keyCode, quint64 flags,
                                         const std::optional<QString>& characters) {
    const bool command = flags & ModifierFlag::Command;
    const bool control = flags & ModifierFlag::Control;
    const bool option = flags & ModifierFlag::Option;

    if (isNavigation(keyCode) || isArrow(keyCode)) {
        reportSpecialKey(keyCode, flags);
        return true;
    }
    if (keyCode == VirtualKey::Delete) {
        if (command || option)
            return false;
        reportSpecialKey(keyCode, flags);
        return true;
    }
    // The global shortcut goes on to its own tap.
    if (keyCode == VirtualKey::Space && control && command)
        return false;
    if (command)
        return control;
    if (control)
        return true;
    if (characters && isTypeable(*characters))
        reportText(*characters);
    return true;
}

bool KeyEventInterceptor::isTypeable(const QString& text) {
    if (text.isEmpty())
        return false;
    const char32_t first = text.toUcs4().front();
    if (first == U' ')
        return true;
    switch (QChar::category(first)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

void KeyEventInterceptor::reportSpecialKey(quint16 keyCode, quint64 flags) {
    QPointer<KeyEventInterceptor> self(this);
    Dispatch::mainAsync([self, keyCode, flags] {
        if (self && self->active && self->onSpecialKey)
            self->onSpecialKey(keyCode, flags);
    });
}

void KeyEventInterceptor::reportText(const QString& text) {
    QPointer<KeyEventInterceptor> self(this);
    Dispatch::mainAsync([self, text] {
        if (self && self->active && self->onCharacterInput)
            self->onCharacterInput(text);
    });
}

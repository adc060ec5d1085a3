#pragma once

#include "Platform/Input/EventTap.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// While the picker is shown, takes nearly every key press away from the application the user
// came from and reports the ones the picker needs: text for the search field, and special
// keys. Command (Ctrl) shortcuts and the global shortcut pass through. Clicks on the picker
// with Alt or Super held are taken from that application too: it is told of a key between
// the modifier's press and release, lest it take them for a lone tap.
class KeyEventInterceptor : public QObject {
    Q_OBJECT
public:
    explicit KeyEventInterceptor(QObject* parent = nullptr);
    ~KeyEventInterceptor() override;

    std::function<void(const QString& text)> onCharacterInput;
    std::function<void(quint16 keyCode, quint64 flags)> onSpecialKey;

    // True when active afterwards (also when it already was); false when the system refused
    // the tap.
    bool start();
    // Removes the tap and drops both callbacks; does nothing when not active.
    void stop();
    bool isActive() const { return active; }

    // Classifies one key press and schedules its report; true means the press is swallowed.
    bool handleKeyEvent(quint16 keyCode, quint64 flags, const std::optional<QString>& characters);

    // Text worth typing into a search field: its first character is a letter, mark, number,
    // punctuation, symbol or the plain space.
    static bool isTypeable(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventTap::Result handleTapEvent(InputEventType type, const InputEvent& event);
    void reportSpecialKey(quint16 keyCode, quint64 flags);
    void reportText(const QString& text);

    std::unique_ptr<EventTap> eventTap;
    bool active = false;
};

#pragma once

#include "App/KeyEventInterceptor.h"
#include "Managers/DismissibleWindow.h"
#include "Platform/Desktop/RunningApplication.h"
#include "Platform/Desktop/Screen.h"
#include "Platform/Input/EventMonitor.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

// The floating picker panel. It stays above every window on every workspace, out of task bars
// and window cycling, and leaves the keyboard focus with the application the user works in:
// while it is shown, keys reach it through its key interceptor and its event monitors.
class MarblequillWindow : public QWidget, public DismissibleWindow {
    Q_OBJECT
public:
    static constexpr QSize panelSize{320, 400};
    static constexpr int cornerRadius = 16;

    MarblequillWindow();
    ~MarblequillWindow() override;

    // Where the picker's content goes: a plain child filling the panel.
    QWidget* contentContainerView() const { return contentContainer; }

    // The top-left corner for the next showing: just below the pointer, inside its screen.
    QPoint calculateWindowPosition() const;
    // The same over given screens, the primary one first.
    static QPoint calculateWindowPosition(const QPoint& mouseLocation,
                                          const std::vector<Screen>& screens,
                                          const QSize& windowSize);

    void showAtMouseLocation();
    // Shows and raises the panel and installs its event monitors. The keyboard focus stays
    // where it is.
    void makeKeyAndOrderFront();
    // Stops key interception, removes the event monitors and hides the panel.
    void dismiss() override;
    // Removes the installed monitors first, so that there is never more than one set.
    void installEventMonitors();
    void removeEventMonitors();
    void startKeyEventInterception();

    // Takes the keyboard focus; it goes back to the application that had it when the panel
    // hides.
    void makeKeyWindow();
    bool isKeyWindow() const;

    KeyEventInterceptor& keyEventInterceptor() { return interceptor; }
    std::optional<EventMonitor::Token> localEventMonitor() const { return localMonitor; }
    std::optional<EventMonitor::Token> globalEventMonitor() const { return globalMonitor; }
    std::optional<EventMonitor::Token> globalKeyEventMonitor() const { return globalKeyMonitor; }

    QLineEdit* searchField() const { return searchFieldLink; }
    void setSearchField(QLineEdit* field) { searchFieldLink = field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void configureWindow();
    void configureVisualEffects();
    void orderOut();
    void returnKeyboardFocus();

    void handleGlobalMouseDown();
    std::optional<InputEvent> handleLocalKeyDown(const InputEvent& event);
    void handleGlobalKeyDown(const InputEvent& event);
    void handleSpecialKey(quint16 keyCode, quint64 flags);

    static EventMonitor& eventMonitor();

    QWidget* contentContainer;
    KeyEventInterceptor interceptor;
    std::optional<EventMonitor::Token> localMonitor;
    std::optional<EventMonitor::Token> globalMonitor;
    std::optional<EventMonitor::Token> globalKeyMonitor;
    QPointer<QLineEdit> searchFieldLink;
    // The application that had the keyboard focus before the panel took it.
    std::optional<RunningApplication> focusReturnTarget;
    bool composited = false;
    QPoint dragOffset;
};

#pragma once

#include "App/CommandLineOptions.h"
#include "App/KeyEventInterceptor.h"
#include "Managers/DismissibleWindow.h"
#include "Managers/EmojiDataManager.h"
#include "Platform/Desktop/RunningApplication.h"
#include "Platform/Desktop/Screen.h"
#include "Platform/Input/EventMonitor.h"
#include "Platform/UI/CollectionView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The floating picker panel. It stays above every window on every workspace, out of task bars
// and window cycling, and leaves the keyboard focus with the application the user works in:
// while it is shown, keys reach it through its key interceptor and its event monitors. The
// whole picker can be worked from the keyboard: typing goes into the search field wherever the
// focus is, the arrows move through the grid, Tab moves the focus between the field and the grid,
// Return picks the selected emoji and Option-Return opens its skin-tone selector.
class MarblequillWindow : public QWidget, public DismissibleWindow {
    Q_OBJECT
public:
    // How opaque the panel's background is painted: see-through only where the compositor blurs
    // what lies behind it. Decided at each show.
    qreal backgroundOpacity() const;

    static constexpr QSize panelSize{320, 400};
    static constexpr int cornerRadius = 16;

    // `options` decide whether keys are intercepted; `emojiDataManager` finds the emoji of a
    // grid tile for its skin-tone selector.
    explicit MarblequillWindow(
        CommandLineOptions options = CommandLineOptions(QCoreApplication::arguments()),
        EmojiDataManager& emojiDataManager = EmojiDataManager::shared());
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
    // Routes the interceptor's reports to the keyboard navigation and starts it, unless the
    // options disable it; the event monitors then handle the keys alone.
    void startKeyEventInterception();

    // Whether a click elsewhere closed the panel less than `within` ago, the pointer still where it
    // was pressed: a tray icon activated now was that click, which has closed the panel already.
    // True once per click.
    bool takeClosingClick(std::chrono::milliseconds within);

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
    // The grid the arrow keys and Return work on.
    CollectionView* emojiCollectionView() const { return collectionViewLink; }
    void setEmojiCollectionView(CollectionView* collectionView) {
        collectionViewLink = collectionView;
    }

    // Called before a key acts on the grid (Return, the arrows, Tab), so that the grid shows the
    // results of the search field's text by then.
    void setPendingSearchDelivery(std::function<void()> deliver) {
        pendingSearchDelivery = std::move(deliver);
    }

    // Moves the focus from the search field to the grid, selecting its first item if nothing is
    // selected, or from anywhere else back to the field. Both directions do the same: with two
    // places for the focus, either way toggles it.
    void handleTabKey(bool reverse);
    // Moves the selection by one item (Left, Right) or one row (Up, Down). Down from the search
    // field takes the focus into the grid at its first item.
    void handleArrowKey(quint16 keyCode, CollectionView& collectionView);
    // Chooses the selected item as a click would, or the first item when nothing is selected.
    // With Option, opens the skin-tone selector of the selected item instead.
    void handleEnterKey(CollectionView& collectionView, bool optionKeyHeld);
    // Opens the skin-tone selector above the tile, if it shows an emoji that has skin tones.
    void showSkinTonePickerForSelectedEmoji(CollectionView& collectionView,
                                            const IndexPath& indexPath);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void configureWindow();
    void configureVisualEffects();
    void orderOut();
    void returnKeyboardFocus();

    void handleGlobalMouseDown(const InputEvent& event);
    std::optional<InputEvent> handleLocalKeyDown(const InputEvent& event);
    void handleGlobalKeyDown(const InputEvent& event);
    void reactToGlobalKeyDown(const InputEvent& event);
    void handleCharacterInput(const QString& text);
    void handleSpecialKey(quint16 keyCode, quint64 flags);
    void deleteBackward();
    bool performNavigationKey(quint16 keyCode, quint64 flags);
    bool isSearchFieldEditing() const;
    bool typesIntoSearchField(const InputEvent& event) const;
    void appendToSearchField(const QString& text);
    void focusGrid(CollectionView& collectionView);

    static EventMonitor& eventMonitor();
    // The panel's background for its size, density and colours, drawn when one of them changed.
    const QImage& backgroundImage();

    CommandLineOptions options;
    EmojiDataManager& emojiDataManager;
    QWidget* contentContainer;
    KeyEventInterceptor interceptor;
    std::optional<EventMonitor::Token> localMonitor;
    std::optional<EventMonitor::Token> globalMonitor;
    std::optional<EventMonitor::Token> globalKeyMonitor;
    QPointer<QLineEdit> searchFieldLink;
    QPointer<CollectionView> collectionViewLink;
    std::function<void()> pendingSearchDelivery;
    // The application that had the keyboard focus before the panel took it.
    std::optional<RunningApplication> focusReturnTarget;
    // Asked for the keyboard focus, which has not come yet: a panel hidden then still took it
    // from the application, as far as the window manager knows.
    bool focusOnItsWay = false;
    // The click elsewhere that last closed the panel, until a tray icon takes it or it is shown.
    struct ClosingClick {
        QElapsedTimer sincePress;
        QPoint pointer;
    };
    std::optional<ClosingClick> closingClick;
    // The panel's background as last drawn, and what it was drawn for.
    struct BackgroundLook {
        QSize size;
        qreal pixelRatio;
        QRgb background;
        QRgb edge;
        bool operator==(const BackgroundLook&) const = default;
    };
    struct DrawnBackground {
        BackgroundLook look;
        QImage image;
    };
    std::optional<DrawnBackground> drawnBackground;
    bool composited = false;
    // The compositor blurs what lies behind the panel.
    bool blurred = false;
    QPoint dragOffset;
};

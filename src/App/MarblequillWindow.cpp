#include "MarblequillWindow.h"

#include "App/GridNavigator.h"
#include "App/SearchFieldEditor.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/UI/CollectionViewDelegate.h"
#include "Views/EmojiGridViewController.h"
#include "Views/SkinTonePopoverController.h"

#include <QApplication>
#include <QBitmap>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// The panel's top edge sits this far below the pointer.
constexpr int kPointerGap = 10;
// The panel keeps this far inside the screen's visible frame.
constexpr int kScreenInset = 8;
// How much of the desktop shows through the panel where the compositor blurs it. Unblurred,
// even 3 % of a dialog's bold text behind the panel is seen on its plain background, so there
// the panel is opaque (with the corners still blended).
constexpr double kBlurredAlpha = 0.88;

// A point on a rectangle's right or bottom edge lies outside it, on the next screen.
const Screen* screenContaining(const QPoint& point, const std::vector<Screen>& screens) {
    for (const Screen& screen : screens) {
        if (screen.frame().contains(point))
            return &screen;
    }
    return screens.empty() ? nullptr : &screens.front();
}

// The left and top edges win when the panel is larger than the visible frame.
QPoint clampToScreen(const QPoint& proposed, const QSize& windowSize, const Screen& screen) {
    const QRect visible = screen.visibleFrame();
    const int right = visible.x() + visible.width();
    const int bottom = visible.y() + visible.height();
    return {std::max(visible.x() + kScreenInset,
                     std::min(proposed.x(), right - windowSize.width() - kScreenInset)),
            std::max(visible.y() + kScreenInset,
                     std::min(proposed.y(), bottom - windowSize.height() - kScreenInset))};
}

QPainterPath roundedOutline(const QRectF& bounds) {
    QPainterPath path;
    path.addRoundedRect(bounds, MarblequillWindow::cornerRadius, MarblequillWindow::cornerRadius);
    return path;
}

QRegion roundedRegion(const QSize& size) {
    QBitmap bitmap(size);
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawPath(roundedOutline(QRectF(QPointF(0, 0), size)));
    return QRegion(bitmap);
}

bool isMouseDown(const QEvent& event) {
    if (event.type() != QEvent::MouseButtonPress)
        return false;
    const Qt::MouseButton button = static_cast<const QMouseEvent&>(event).button();
    return button == Qt::LeftButton || button == Qt::RightButton;
}

// QToolTip::hideText() leaves the tip up for another 300 ms; its label closed, it goes at once.
// Other windows of the tool-tip kind, such as a floating toast, are not the panel's.
void closeToolTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            widget->close();
    }
}

bool isReturn(quint16 keyCode) {
    return keyCode == VirtualKey::Return || keyCode == VirtualKey::KeypadEnter;
}

bool isArrow(quint16 keyCode) {
    return keyCode >= VirtualKey::LeftArrow && keyCode <= VirtualKey::UpArrow;
}

// Text typed with no modifier but Shift; the lock keys never count.
bool isPlainTyping(const InputEvent& event) {
    const quint64 held =
        event.modifierFlags & ModifierFlag::DeviceIndependentMask & ~ModifierFlag::Locks;
    return (held == 0 || held == ModifierFlag::Shift) && event.characters &&
           KeyEventInterceptor::isTypeable(*event.characters);
}

// The collection view holds at most one selected item.
std::optional<IndexPath> selectedItem(const CollectionView& collectionView) {
    const QSet<IndexPath> selected = collectionView.selectionIndexPaths();
    if (selected.isEmpty())
        return std::nullopt;
    return *std::min_element(selected.begin(), selected.end());
}

void moveSelection(CollectionView& collectionView, const IndexPath& target,
                   CollectionView::ScrollPosition scrollPosition) {
    collectionView.deselectAll();
    collectionView.selectItems({target}, scrollPosition);
    collectionView.scrollToItems({target}, scrollPosition);
}

// The grid takes this exactly like a click on the item.
void chooseItem(CollectionView& collectionView, const IndexPath& indexPath) {
    if (CollectionViewDelegate* delegate = collectionView.delegate())
        delegate->didSelectItemsAt(&collectionView, {indexPath});
}

} // namespace

MarblequillWindow::MarblequillWindow(CommandLineOptions options, EmojiDataManager& emojiDataManager)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint)
    , options(std::move(options))
    , emojiDataManager(emojiDataManager)
    , contentContainer(new QWidget(this)) {
    configureWindow();
    configureVisualEffects();
}

MarblequillWindow::~MarblequillWindow() {
    removeEventMonitors();
}

void MarblequillWindow::configureWindow() {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel rarely holds the focus; its tiles name their emoji on hover all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Chosen before the native window exists, so that it gets a visual with an alpha channel.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(panelSize);
    contentContainer->setGeometry(rect());
    winId();
    windowHandle()->installEventFilter(this);
}

// Compositing may start or stop while the picker runs, so this is decided again at each show.
// Without a compositor, the panel's own colour fills it from the moment it is mapped, rather
// than black until the first paint arrives.
void MarblequillWindow::configureVisualEffects() {
    DesktopPlatform& desktop = DesktopPlatform::current();
    composited = desktop.compositor().isActive();
    blurred = composited && desktop.compositor().canBlurBehind();
    desktop.compositor().setBlurBehind(winId(), blurred);
    if (composited)
        clearMask();
    else
        setMask(roundedRegion(size()));
    desktop.windowBackground().set(
        winId(), composited ? std::nullopt : std::optional(palette().color(QPalette::Window)));
    update();
}

qreal MarblequillWindow::backgroundOpacity() const {
    return blurred ? kBlurredAlpha : 1.0;
}

QPoint MarblequillWindow::calculateWindowPosition() const {
    return calculateWindowPosition(Screen::mouseLocation(), Screen::screens(), size());
}

QPoint MarblequillWindow::calculateWindowPosition(const QPoint& mouseLocation,
                                                  const std::vector<Screen>& screens,
                                                  const QSize& windowSize) {
    const Screen* screen = screenContaining(mouseLocation, screens);
    if (!screen)
        return {0, 0};
    const QPoint proposed(mouseLocation.x() - windowSize.width() / 2,
                          mouseLocation.y() + kPointerGap);
    return clampToScreen(proposed, windowSize, *screen);
}

void MarblequillWindow::showAtMouseLocation() {
    move(calculateWindowPosition());
    makeKeyAndOrderFront();
    installEventMonitors();
    startKeyEventInterception();
    // Without the interceptor, keys reach the picker only while it has the focus.
    if (!interceptor.isActive())
        makeKeyWindow();
    if (searchFieldLink)
        searchFieldLink->setFocus(Qt::OtherFocusReason);
}

void MarblequillWindow::makeKeyAndOrderFront() {
    closingClick.reset();
    configureVisualEffects();
    show();
    // Showing leaves a layout request pending; handled after the first paint, it would lay out
    // and paint the whole panel a second time.
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    // Nobody stacks an unmanaged window but its owner.
    raise();
    installEventMonitors();
}

void MarblequillWindow::dismiss() {
    interceptor.stop();
    removeEventMonitors();
    orderOut();
}

void MarblequillWindow::orderOut() {
    const bool hadFocus = isKeyWindow() || focusOnItsWay;
    hide();
    if (hadFocus)
        returnKeyboardFocus();
    focusReturnTarget.reset();
    focusOnItsWay = false;
}

void MarblequillWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange)
        focusOnItsWay = false;
    QWidget::changeEvent(event);
}

void MarblequillWindow::makeKeyWindow() {
    if (isKeyWindow())
        return;
    Workspace& workspace = DesktopPlatform::current().workspace();
    const std::optional<RunningApplication> frontmost = workspace.frontmostApplication();
    if (frontmost && frontmost->bundleIdentifier() != workspace.ownBundleIdentifier())
        focusReturnTarget = frontmost;
    focusOnItsWay = true;
    activateWindow();
}

bool MarblequillWindow::isKeyWindow() const {
    return isActiveWindow();
}

// Hiding a focused unmanaged window drops the focus to the root window. Some window managers
// then refocus a window of their choice (openbox does); without one, nobody would.
void MarblequillWindow::returnKeyboardFocus() {
    if (focusReturnTarget)
        DesktopPlatform::current().workspace().activate(*focusReturnTarget,
                                                        Workspace::ActivateIgnoringOtherApps);
}

void MarblequillWindow::removeEventMonitors() {
    for (std::optional<EventMonitor::Token>* monitor :
         {&localMonitor, &globalMonitor, &globalKeyMonitor}) {
        if (*monitor)
            eventMonitor().removeMonitor(**monitor);
        monitor->reset();
    }
}

void MarblequillWindow::installEventMonitors() {
    removeEventMonitors();
    QPointer<MarblequillWindow> self(this);
    localMonitor = eventMonitor().addLocal(
        InputEventMask::keyDown, [self](const InputEvent& event) -> std::optional<InputEvent> {
            return self ? self->handleLocalKeyDown(event) : event;
        });
    globalMonitor =
        eventMonitor().addGlobal(InputEventMask::leftMouseDown | InputEventMask::rightMouseDown |
                                     InputEventMask::applicationDeactivated,
                                 [self](const InputEvent& event) {
                                     if (self)
                                         self->handleGlobalMouseDown(event);
                                 });
    globalKeyMonitor =
        eventMonitor().addGlobal(InputEventMask::keyDown, [self](const InputEvent& event) {
            if (self)
                self->handleGlobalKeyDown(event);
        });
}

void MarblequillWindow::startKeyEventInterception() {
    if (options.disableEventTap()) {
        Log::line(QStringLiteral(
            "[Marblequill] Skipping the global key grab due to --disable-event-tap argument"));
        return;
    }
    QPointer<MarblequillWindow> self(this);
    interceptor.onCharacterInput = [self](const QString& text) {
        if (self)
            self->handleCharacterInput(text);
    };
    interceptor.onSpecialKey = [self](quint16 keyCode, quint64 flags) {
        if (self)
            self->handleSpecialKey(keyCode, flags);
    };
    // Refused, the panel works with its event monitors alone.
    interceptor.start();
}

// A click elsewhere closes the panel; the click itself still reaches its window. Where the system
// shows no clicks sent to others, the focus moving to another application stands for one.
void MarblequillWindow::handleGlobalMouseDown(const InputEvent& event) {
    const QPoint pointer = Screen::mouseLocation();
    if (!isVisible() ||
        (event.type != InputEventType::applicationDeactivated && frameGeometry().contains(pointer)))
        return;
    dismiss();
    closingClick.emplace().pointer = pointer;
    closingClick->sincePress.start();
}

// A press and its release this close together are one click.
bool MarblequillWindow::takeClosingClick(std::chrono::milliseconds within) {
    const std::optional<ClosingClick> click = std::exchange(closingClick, std::nullopt);
    return click && !click->sincePress.hasExpired(within.count()) &&
           (Screen::mouseLocation() - click->pointer).manhattanLength() <
               QApplication::startDragDistance();
}

// Keys sent to the picker itself, which it receives only while it holds the keyboard focus. What
// is not taken here gets Qt's own handling: typing into the field being edited, Delete, shortcuts.
// Keys for another window of the application (an open menu, an alert) are that window's.
std::optional<InputEvent> MarblequillWindow::handleLocalKeyDown(const InputEvent& event) {
    if (!isVisible() || QApplication::activePopupWidget() ||
        QGuiApplication::focusWindow() != windowHandle())
        return event;
    if (SkinTonePopoverController::shared().handleKey(event.keyCode))
        return std::nullopt;
    if (event.keyCode == VirtualKey::Escape) {
        dismiss();
        return std::nullopt;
    }
    if (!isSearchFieldEditing() && typesIntoSearchField(event)) {
        appendToSearchField(*event.characters);
        return std::nullopt;
    }
    if (performNavigationKey(event.keyCode, event.modifierFlags))
        return std::nullopt;
    return event;
}

// Keys sent to other applications cannot be taken from them; the picker only follows them.
void MarblequillWindow::handleGlobalKeyDown(const InputEvent& event) {
    if (!isVisible())
        return;
    QPointer<MarblequillWindow> self(this);
    Dispatch::mainAsync([self, event] {
        if (self)
            self->reactToGlobalKeyDown(event);
    });
}

// The text of Return, Tab and the arrows is never typeable, so a navigation key the picker cannot
// act on types nothing either.
void MarblequillWindow::reactToGlobalKeyDown(const InputEvent& event) {
    if (SkinTonePopoverController::shared().handleKey(event.keyCode))
        return;
    if (event.keyCode == VirtualKey::Escape)
        dismiss();
    else if (!performNavigationKey(event.keyCode, event.modifierFlags) &&
             typesIntoSearchField(event))
        appendToSearchField(*event.characters);
}

// Typed text goes into the search field wherever the focus is; a field being edited keeps its
// selection, which the text replaces.
void MarblequillWindow::handleCharacterInput(const QString& text) {
    if (searchFieldLink)
        SearchFieldEditor(*searchFieldLink).insertText(text);
}

// The skin-tone selector, while open, takes its keys before the panel and the grid behind it.
void MarblequillWindow::handleSpecialKey(quint16 keyCode, quint64 flags) {
    if (SkinTonePopoverController::shared().handleKey(keyCode))
        return;
    if (keyCode == VirtualKey::Escape)
        dismiss();
    else if (keyCode == VirtualKey::Delete)
        deleteBackward();
    else
        performNavigationKey(keyCode, flags);
}

void MarblequillWindow::deleteBackward() {
    if (searchFieldLink)
        SearchFieldEditor(*searchFieldLink).deleteBackward();
}

// Return, keypad Enter, the arrows and Tab; false for a key that is none of them, or when there is
// no grid to act on.
bool MarblequillWindow::performNavigationKey(quint16 keyCode, quint64 flags) {
    const bool actsOnGrid = (isReturn(keyCode) || isArrow(keyCode)) && collectionViewLink;
    if (!actsOnGrid && keyCode != VirtualKey::Tab)
        return false;
    // A key pressed within the search's debounce delay acts on the results of what was typed.
    if (pendingSearchDelivery)
        pendingSearchDelivery();
    if (isReturn(keyCode) && collectionViewLink) {
        handleEnterKey(*collectionViewLink, flags & ModifierFlag::Option);
        return true;
    }
    if (isArrow(keyCode) && collectionViewLink) {
        handleArrowKey(keyCode, *collectionViewLink);
        return true;
    }
    if (keyCode == VirtualKey::Tab) {
        handleTabKey(flags & ModifierFlag::Shift);
        return true;
    }
    return false;
}

bool MarblequillWindow::isSearchFieldEditing() const {
    return searchFieldLink && SearchFieldEditor(*searchFieldLink).isEditing();
}

bool MarblequillWindow::typesIntoSearchField(const InputEvent& event) const {
    return searchFieldLink && isPlainTyping(event);
}

void MarblequillWindow::appendToSearchField(const QString& text) {
    SearchFieldEditor(*searchFieldLink).appendText(text);
}

void MarblequillWindow::handleTabKey(bool) {
    if (isSearchFieldEditing()) {
        if (collectionViewLink)
            focusGrid(*collectionViewLink);
    } else if (searchFieldLink) {
        SearchFieldEditor(*searchFieldLink).makeFirstResponder();
    }
}

void MarblequillWindow::focusGrid(CollectionView& collectionView) {
    collectionView.setFocus(Qt::OtherFocusReason);
    if (collectionView.selectionIndexPaths().isEmpty() && collectionView.numberOfSections() > 0 &&
        collectionView.numberOfItemsInSection(0) > 0)
        collectionView.selectItems({IndexPath{0, 0}}, CollectionView::ScrollPosition::Top);
}

// Left, Right and Up while the field is being edited move the grid's selection and leave the
// focus in the field.
void MarblequillWindow::handleArrowKey(quint16 keyCode, CollectionView& collectionView) {
    const GridNavigator navigator = GridNavigator::of(collectionView);
    const std::optional<IndexPath> first = navigator.firstItem();
    if (!first)
        return;
    if (keyCode == VirtualKey::DownArrow && isSearchFieldEditing()) {
        collectionView.setFocus(Qt::OtherFocusReason);
        moveSelection(collectionView, *first, CollectionView::ScrollPosition::Top);
        return;
    }
    const std::optional<IndexPath> selected = selectedItem(collectionView);
    if (!selected) {
        moveSelection(collectionView, *first, CollectionView::ScrollPosition::Top);
        return;
    }
    if (const std::optional<IndexPath> target = navigator.target(keyCode, *selected))
        moveSelection(collectionView, *target, CollectionView::ScrollPosition::CenteredVertically);
}

// Without a selection the first emoji shown is chosen, Option or not.
void MarblequillWindow::handleEnterKey(CollectionView& collectionView, bool optionKeyHeld) {
    if (const std::optional<IndexPath> selected = selectedItem(collectionView)) {
        if (optionKeyHeld)
            showSkinTonePickerForSelectedEmoji(collectionView, *selected);
        else
            chooseItem(collectionView, *selected);
        return;
    }
    const std::optional<IndexPath> first = GridNavigator::of(collectionView).firstItem();
    if (!first)
        return;
    collectionView.selectItems({*first}, CollectionView::ScrollPosition::Top);
    chooseItem(collectionView, *first);
}

// The tile names its emoji by its untoned character, its object name.
void MarblequillWindow::showSkinTonePickerForSelectedEmoji(CollectionView& collectionView,
                                                           const IndexPath& indexPath) {
    CollectionViewItem* item = collectionView.item(indexPath);
    if (!item || !dynamic_cast<EmojiGridViewController*>(collectionView.dataSource()))
        return;
    const QString character = item->objectName();
    const std::optional<Manifest>& manifest = emojiDataManager.manifest();
    if (character.isEmpty() || !manifest)
        return;
    const QList<Emoji> emojis = manifest->allEmojis();
    const auto emoji = std::find_if(emojis.begin(), emojis.end(), [&](const Emoji& candidate) {
        return candidate.character == character;
    });
    if (emoji != emojis.end() && emoji->skinTones)
        SkinTonePopoverController::shared().show(*emoji, item, Popover::Edge::Top);
}

EventMonitor& MarblequillWindow::eventMonitor() {
    return InputPlatform::current().eventMonitor();
}

// A click anywhere in the panel gives it the keyboard focus, as typing into its field needs.
bool MarblequillWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && isMouseDown(*event))
        makeKeyWindow();
    return QWidget::eventFilter(watched, event);
}

void MarblequillWindow::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(QPoint(0, 0), backgroundImage());
}

// Drawn once for each size, density and pair of colours: Qt splits a large antialiased fill
// across its thread pool, so that drawing it at every show would have the paint wait for them.
const QImage& MarblequillWindow::backgroundImage() {
    QColor background = palette().color(QPalette::Window);
    background.setAlphaF(static_cast<float>(backgroundOpacity()));
    QColor edge = palette().color(QPalette::Mid);
    edge.setAlphaF(0.5);
    const BackgroundLook look{size(), devicePixelRatioF(), background.rgba(), edge.rgba()};
    if (drawnBackground && drawnBackground->look == look)
        return drawnBackground->image;
    QImage image((QSizeF(look.size) * look.pixelRatio).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(background);
    painter.drawPath(roundedOutline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    painter.end();
    drawnBackground = DrawnBackground{look, image};
    return drawnBackground->image;
}

// A tile's tool tip is a window of its own, which would outlive the panel by its whole display
// time; so would that of the search bar's buttons or the tabs.
void MarblequillWindow::hideEvent(QHideEvent* event) {
    closeToolTip();
    QWidget::hideEvent(event);
}

// Dragging the background moves the panel; nothing else would, since no window manager
// handles it.
void MarblequillWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragOffset = event->globalPosition().toPoint() - pos();
    QWidget::mousePressEvent(event);
}

void MarblequillWindow::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset);
    QWidget::mouseMoveEvent(event);
}

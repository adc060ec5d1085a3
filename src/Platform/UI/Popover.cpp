#include "Popover.h"

#include <QApplication>
#include <QEvent>
#include <QSinglePointEvent>
#include <QWidget>

#include <algorithm>

namespace {

Popover::Edge opposite(Popover::Edge edge) {
    switch (edge) {
    case Popover::Edge::Left:
        return Popover::Edge::Right;
    case Popover::Edge::Top:
        return Popover::Edge::Bottom;
    case Popover::Edge::Right:
        return Popover::Edge::Left;
    case Popover::Edge::Bottom:
        return Popover::Edge::Top;
    }
    return edge;
}

// Moves `rect` into `bounds` where it fits; the top-left corner wins where it does not.
QRect keptInside(QRect rect, const QRect& bounds) {
    rect.moveLeft(
        std::max(bounds.left(), std::min(rect.left(), bounds.right() - rect.width() + 1)));
    rect.moveTop(std::max(bounds.top(), std::min(rect.top(), bounds.bottom() - rect.height() + 1)));
    return rect;
}

// Whether `rect` lies inside `bounds` along the axis that leads away from the anchor's `edge`.
bool fitsAcross(const QRect& rect, const QRect& bounds, Popover::Edge edge) {
    const bool vertical = edge == Popover::Edge::Top || edge == Popover::Edge::Bottom;
    return vertical ? rect.top() >= bounds.top() && rect.bottom() <= bounds.bottom()
                    : rect.left() >= bounds.left() && rect.right() <= bounds.right();
}

} // namespace

Popover::Popover(QObject* parent)
    : QObject(parent) {}

Popover::~Popover() {
    stopWatching();
    if (!container)
        delete content;
    delete container;
}

void Popover::setContentView(QWidget* view) {
    if (content == view)
        return;
    delete content;
    content = view;
    if (container && content) {
        content->setParent(container);
        content->setGeometry(container->rect());
        content->show();
    }
}

void Popover::setContentSize(const QSize& contentSize) {
    size = contentSize;
    if (container)
        container->resize(size);
}

void Popover::show(const QRect& positioningRect, QWidget* positioningView, Edge preferredEdge) {
    QWidget* window = positioningView->window();
    QWidget* frameWidget = ensureContainer(window);
    const QRect anchor(positioningView->mapTo(window, positioningRect.topLeft()),
                       positioningRect.size());
    frameWidget->setGeometry(placement(anchor, window->rect(), preferredEdge));
    if (content)
        content->setGeometry(frameWidget->rect());
    frameWidget->raise();
    frameWidget->show();
    if (!shown) {
        shown = true;
        host = window;
        qApp->installEventFilter(this);
    }
}

void Popover::close() {
    if (!shown)
        return;
    shown = false;
    stopWatching();
    if (container)
        container->hide();
    emit didClose();
}

QRect Popover::frame() const {
    return container ? container->geometry() : QRect();
}

QWidget* Popover::ensureContainer(QWidget* window) {
    if (!container)
        container = new QWidget;
    if (container->parentWidget() != window) {
        if (shown)
            close();
        container->setParent(window);
    }
    if (content && content->parentWidget() != container) {
        content->setParent(container);
        content->show();
    }
    return container;
}

QRect Popover::placement(const QRect& anchor, const QRect& bounds, Edge preferredEdge) const {
    QRect rect = placementOnEdge(anchor, preferredEdge);
    if (!fitsAcross(rect, bounds, preferredEdge)) {
        const QRect flipped = placementOnEdge(anchor, opposite(preferredEdge));
        if (fitsAcross(flipped, bounds, preferredEdge))
            rect = flipped;
    }
    return keptInside(rect, bounds);
}

QRect Popover::placementOnEdge(const QRect& anchor, Edge edge) const {
    const int centredX = anchor.left() + (anchor.width() - size.width()) / 2;
    const int centredY = anchor.top() + (anchor.height() - size.height()) / 2;
    switch (edge) {
    case Edge::Left:
        return {QPoint(anchor.left() - anchorGap - size.width(), centredY), size};
    case Edge::Top:
        return {QPoint(centredX, anchor.top() - anchorGap - size.height()), size};
    case Edge::Right:
        return {QPoint(anchor.left() + anchor.width() + anchorGap, centredY), size};
    case Edge::Bottom:
        return {QPoint(centredX, anchor.top() + anchor.height() + anchorGap), size};
    }
    return {};
}

bool Popover::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        if (isOutside(watched, static_cast<QSinglePointEvent*>(event)->globalPosition()))
            close();
        break;
    case QEvent::Hide:
        if (watched == host)
            close();
        break;
    default:
        break;
    }
    return false;
}

bool Popover::isOutside(QObject* target, const QPointF& globalPosition) const {
    // Window-level copies of the input arrive too; only widgets say where it landed. An event
    // a widget ignores travels on to its ancestors, so judge by the position, not the receiver.
    const auto* widget = qobject_cast<QWidget*>(target);
    if (!widget || !container)
        return false;
    if (widget->window() != container->window())
        return true;
    return !container->rect().contains(container->mapFromGlobal(globalPosition).toPoint());
}

void Popover::stopWatching() {
    if (qApp)
        qApp->removeEventFilter(this);
    host.clear();
}

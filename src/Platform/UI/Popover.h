#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// A small panel of content shown next to an anchor view, closing itself when the user presses
// a mouse button or turns the wheel anywhere else in the application, or when the window it
// is shown in hides. It lives inside the anchor's window, as a child widget above everything
// else there: it takes no pointer or keyboard grab (a popup window's grab would starve the
// picker's key grabs on X11) and needs no stacking help from the window manager. Clicks in other
// applications close the picker panel, and with it the popover.
class Popover : public QObject {
    Q_OBJECT
public:
    enum class Edge { Left, Top, Right, Bottom };

    // Space between the anchor and the popover.
    static constexpr int anchorGap = 4;

    explicit Popover(QObject* parent = nullptr);
    ~Popover() override;

    // Takes ownership of the view; it fills the popover.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content; }
    QSize contentSize() const { return size; }
    void setContentSize(const QSize& contentSize);

    // Shows the popover on `preferredEdge` of `positioningRect` (in `positioningView`'s
    // coordinates), on the opposite edge when the window has no room there, kept inside the
    // window. Showing again moves it.
    void show(const QRect& positioningRect, QWidget* positioningView, Edge preferredEdge);
    // Closes the popover if it is shown; didClose follows.
    void close();
    bool isShown() const { return shown; }
    // Where the popover is, in its window's coordinates.
    QRect frame() const;

signals:
    void didClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ensureContainer(QWidget* window);
    QRect placement(const QRect& anchor, const QRect& bounds, Edge preferredEdge) const;
    QRect placementOnEdge(const QRect& anchor, Edge edge) const;
    bool isOutside(QObject* target, const QPointF& globalPosition) const;
    void stopWatching();

    QPointer<QWidget> container;
    QPointer<QWidget> content;
    QPointer<QWidget> host;
    QSize size;
    bool shown = false;
};

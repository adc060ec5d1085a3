#pragma once

#include <QPointF>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;

// A short message on a small dark label that fades in over a view, stays for a moment, fades
// out and removes itself. The host owns it once shown; nothing else needs to keep it.
class ToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultDisplayMs = 800;

    // `displayMs` counts from the start of the fade-in to the start of the fade-out.
    explicit ToastView(const QString& message, int displayMs = defaultDisplayMs);

    // Adds the toast on top of `host`, centred on `centre` (host coordinates; the host's middle
    // when absent), and starts its display. `onDismiss` runs once, after the toast is removed.
    void showIn(QWidget* host, std::optional<QPointF> centre = std::nullopt,
                std::function<void()> onDismiss = {});
    // Ends the display now: fades out and removes the toast.
    void dismiss();

    // The "Copied!" toast; owned by `host`.
    static ToastView* showCopied(QWidget* host, std::optional<QPointF> centre = std::nullopt);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fadeTo(qreal opacity);
    void remove();

    QLabel* label_;
    QGraphicsOpacityEffect* opacity_;
    QPropertyAnimation fade_;
    QTimer dismissTimer_;
    std::function<void()> onDismiss_;
    bool dismissing_ = false;
};

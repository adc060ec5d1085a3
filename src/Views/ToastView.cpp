#include "ToastView.h"

#include "Platform/Desktop/FontPoints.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int fadeMs = 150;
constexpr int labelPoints = 13;
constexpr int horizontalInset = 12;
constexpr int verticalInset = 6;
constexpr qreal cornerRadius = 8;
const QColor backgroundColor = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.9f);

} // namespace

ToastView::ToastView(const QString& message, int displayMs)
    : label_(new QLabel(message, this))
    , opacity_(new QGraphicsOpacityEffect(this))
    , fade_(opacity_, "opacity") {
    QFont font = FontPoints::systemFont(labelPoints);
    font.setWeight(QFont::Medium);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignCenter);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    layout->addWidget(label_);

    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    fade_.setDuration(fadeMs);

    dismissTimer_.setSingleShot(true);
    dismissTimer_.setInterval(displayMs);
    connect(&dismissTimer_, &QTimer::timeout, this, &ToastView::dismiss);
}

ToastView* ToastView::showCopied(QWidget* host, std::optional<QPointF> centre) {
    auto* toast = new ToastView(QStringLiteral("Copied!"));
    toast->showIn(host, centre);
    return toast;
}

void ToastView::showIn(QWidget* host, std::optional<QPointF> centre,
                       std::function<void()> onDismiss) {
    onDismiss_ = std::move(onDismiss);
    const QSize size = label_->sizeHint() + QSize(2 * horizontalInset, 2 * verticalInset);
    const QPointF middle = centre.value_or(QRectF(host->rect()).center());
    const QPointF topLeft = middle - QPointF(size.width(), size.height()) / 2;
    setParent(host);
    setGeometry(QRect(topLeft.toPoint(), size));
    raise();
    show();
    fadeTo(1);
    // Counted from the start of the fade-in.
    dismissTimer_.start();
}

void ToastView::dismiss() {
    dismissTimer_.stop();
    if (dismissing_)
        return;
    dismissing_ = true;
    connect(&fade_, &QPropertyAnimation::finished, this, &ToastView::remove);
    fadeTo(0);
}

void ToastView::fadeTo(qreal opacity) {
    fade_.stop();
    fade_.setStartValue(opacity_->opacity());
    fade_.setEndValue(opacity);
    fade_.start();
}

void ToastView::remove() {
    setParent(nullptr);
    deleteLater();
    if (onDismiss_)
        onDismiss_();
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, backgroundColor);
}

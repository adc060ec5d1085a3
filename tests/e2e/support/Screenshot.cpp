#include "Screenshot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdlib>

namespace {

// Saturation and value from 0 to 255.
constexpr int kStrongSaturation = 100;
constexpr int kNotDark = 80;
constexpr int kDark = 64;
// Smaller differences per channel are no drawing: white on the light grey panel is larger.
constexpr int kVisibleDifference = 8;

QString folder() {
    const QString path = QStringLiteral("/tmp/mq-e2e/") + QCoreApplication::applicationName();
    QDir().mkpath(path);
    return path;
}

bool differVisibly(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) > kVisibleDifference ||
           std::abs(a.green() - b.green()) > kVisibleDifference ||
           std::abs(a.blue() - b.blue()) > kVisibleDifference;
}

// Counts the points of `area` (clipped to the image) for which `test` holds.
template <typename Test> int countPixels(const QImage& image, const QRect& area, Test test) {
    const QRect inside = area.intersected(image.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(QPoint(x, y), image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

} // namespace

Screenshot::Screenshot(QImage image)
    : screen(std::move(image)) {}

Screenshot Screenshot::take(const QString& step) {
    Screenshot shot(QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32));
    shot.screen.save(QStringLiteral("%1/%2-%3.png")
                         .arg(folder(), QString::fromLatin1(QTest::currentTestFunction()), step));
    return shot;
}

std::optional<Screenshot>
Screenshot::waitFor(const QString& step, const std::function<bool(const Screenshot&)>& condition,
                    int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    do {
        const Screenshot shot = take(step);
        if (condition(shot))
            return shot;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

int Screenshot::colourfulPixels(const QRect& area) const {
    return countPixels(screen, area, [](const QPoint&, const QColor& colour) {
        return colour.hsvSaturation() >= kStrongSaturation && colour.value() >= kNotDark;
    });
}

int Screenshot::darkPixels(const QRect& area) const {
    return countPixels(screen, area, [](const QPoint&, const QColor& colour) {
        return colour.lightness() < kDark;
    });
}

int Screenshot::pixelsUnlike(const QRect& area, const QColor& background) const {
    return countPixels(screen, area, [&](const QPoint&, const QColor& colour) {
        return differVisibly(colour, background);
    });
}

int Screenshot::pixelsDifferentFrom(const QRect& area, const QImage& reference) const {
    return countPixels(screen, area, [&](const QPoint& point, const QColor& colour) {
        return differVisibly(colour, reference.pixelColor(point - area.topLeft()));
    });
}

#include "TestEnvironment.h"

#include "Views/ToastView.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>

namespace {

ToastView* toastIn(const QWidget& host) {
    return host.findChild<ToastView*>();
}

qreal opacity(const ToastView* toast) {
    return static_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect())->opacity();
}

// Integer geometry puts an odd-sized toast half a pixel off.
bool isCentredOn(const QWidget* toast, QPointF point) {
    const QPointF offset = QRectF(toast->geometry()).center() - point;
    return qAbs(offset.x()) <= 0.5 && qAbs(offset.y()) <= 0.5;
}

} // namespace

class TestToastView : public QObject {
    Q_OBJECT

private slots:
    void copiedToastIsCentredAndRemovesItself_data() {
        QTest::addColumn<bool>("hostVisible");
        QTest::newRow("shown host") << true;
        QTest::newRow("hidden host") << false;
    }
    void copiedToastIsCentredAndRemovesItself() {
        QFETCH(bool, hostVisible);
        QWidget host;
        host.resize(320, 400);
        host.setVisible(hostVisible);

        QElapsedTimer clock;
        clock.start();
        ToastView::showCopied(&host);
        const ToastView* toast = toastIn(host);
        QVERIFY(toast);
        QCOMPARE(toast->findChild<QLabel*>()->text(), QStringLiteral("Copied!"));
        QVERIFY(isCentredOn(toast, QPointF(160, 200)));
        QCOMPARE(opacity(toast), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(opacity(toast), 1.0, 400);

        QTRY_VERIFY_WITH_TIMEOUT(!toastIn(host), 2000);
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));
    }

    void toastIsCentredOnGivenPointAboveSiblings() {
        QWidget host;
        host.resize(320, 400);
        QWidget sibling(&host);
        ToastView toast(QStringLiteral("Saved"));
        toast.showIn(&host, QPointF(100, 50));
        QVERIFY(isCentredOn(&toast, QPointF(100, 50)));
        QCOMPARE(host.children().last(), &toast);
        const QSize label = toast.findChild<QLabel*>()->sizeHint();
        QCOMPARE(toast.size(), label + QSize(24, 12));
    }

    void earlyDismissFadesOutAndCallsBackOnce() {
        QWidget host;
        host.resize(320, 400);
        int dismissals = 0;
        auto* toast = new ToastView(QStringLiteral("Copied!"));
        toast->showIn(&host, std::nullopt, [&] { ++dismissals; });

        QElapsedTimer clock;
        clock.start();
        toast->dismiss();
        toast->dismiss();
        QTRY_COMPARE_WITH_TIMEOUT(dismissals, 1, 500);
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(!toastIn(host));

        // The display timer was cancelled with the early dismissal.
        QTest::qWait(1000);
        QCOMPARE(dismissals, 1);
    }
};

MQ_TEST_MAIN(TestToastView)
#include "tst_ToastView.moc"

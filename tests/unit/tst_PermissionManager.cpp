#include "App/PermissionManager.h"
#include "Platform/Input/InputPlatform.h"
#include "common/TestEnvironment.h"
#include "doubles/TestAccessibility.h"
#include "doubles/TestInputPlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

class PermissionManagerTest : public QObject {
    Q_OBJECT

private slots:
    void trustedAtStartCallsBackAtOnce();
    void trustArrivingLaterCallsBackOnceAtTheNextTick();
    void stoppedPollingNeverCallsBack();
    void sharedManagerAsksTheInstalledPlatform();

private:
    static int timers(const PermissionManager& manager) {
        return int(manager.findChildren<QTimer*>().size());
    }
};

void PermissionManagerTest::trustedAtStartCallsBackAtOnce() {
    TestAccessibility trust;
    trust.setTrusted(true);
    PermissionManager manager(trust);
    int granted = 0;
    manager.onPermissionGranted = [&] { ++granted; };

    manager.startPollingForPermission();
    QCOMPARE(granted, 1);
    QCOMPARE(timers(manager), 0);
}

void PermissionManagerTest::trustArrivingLaterCallsBackOnceAtTheNextTick() {
    TestAccessibility trust;
    PermissionManager manager(trust);
    int granted = 0;
    QElapsedTimer sinceGrant;
    qint64 delay = -1;
    manager.onPermissionGranted = [&] {
        ++granted;
        delay = sinceGrant.elapsed();
    };

    manager.startPollingForPermission();
    manager.startPollingForPermission();
    QCOMPARE(timers(manager), 1);
    QTest::qWait(300);
    QCOMPARE(granted, 0);

    trust.setTrusted(true);
    sinceGrant.start();
    QTRY_COMPARE_WITH_TIMEOUT(granted, 1, 2000);
    QVERIFY2(delay <= PermissionManager::pollIntervalMs + 200, qPrintable(QString::number(delay)));
    QTRY_COMPARE(timers(manager), 0);
    QTest::qWait(PermissionManager::pollIntervalMs + 300);
    QCOMPARE(granted, 1);
}

void PermissionManagerTest::stoppedPollingNeverCallsBack() {
    TestAccessibility trust;
    PermissionManager manager(trust);
    int granted = 0;
    manager.onPermissionGranted = [&] { ++granted; };

    manager.startPollingForPermission();
    manager.stopPollingForPermission();
    trust.setTrusted(true);
    QTest::qWait(PermissionManager::pollIntervalMs + 300);
    QCOMPARE(granted, 0);
}

void PermissionManagerTest::sharedManagerAsksTheInstalledPlatform() {
    InputPlatform::install(TestInputPlatform::create());
    auto& trust =
        static_cast<TestAccessibility&>(*InputPlatform::current().backends().accessibility);
    QVERIFY(!PermissionManager::shared().isAccessibilityEnabled());
    trust.setTrusted(true);
    QVERIFY(PermissionManager::shared().isAccessibilityEnabled());
    PermissionManager::shared().requestAccessibilityPermission();
    QCOMPARE(trust.trustRequests(), 1);
    InputPlatform::uninstall();
}

MQ_TEST_MAIN(PermissionManagerTest)
#include "tst_PermissionManager.moc"

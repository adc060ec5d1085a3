#include "TestEnvironment.h"

#include "Platform/Wayland/GlobalShortcutsPortal.h"
#include "support/PrivateSessionBus.h"
#include "support/StandInPortal.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kShortcut = QString::fromLatin1(GlobalShortcutsPortal::shortcutId);

QStringList membersCalled(const StandInPortal& portal) {
    QStringList members;
    for (const QDBusMessage& call : portal.calls())
        members.append(call.member());
    return members;
}

} // namespace

using Binding = StandInPortal::Binding;
Q_DECLARE_METATYPE(Binding)

// The hot key bound by the desktop through its GlobalShortcuts portal, tried against a stand-in
// on a bus of its own that binds where Plasma 5.27, a portal from 1.20 on, or a user cancelling
// the bind dialog does.
class TestGlobalShortcutsPortal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void boundOnceWhereTheDesktopBindsIt_data();
    void boundOnceWhereTheDesktopBindsIt();

private:
    QTemporaryDir folder;
    std::unique_ptr<PrivateSessionBus> bus;
};

void TestGlobalShortcutsPortal::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
    bus = std::make_unique<PrivateSessionBus>(folder.path());
    QVERIFY(!bus->address().isEmpty());
}

void TestGlobalShortcutsPortal::boundOnceWhereTheDesktopBindsIt_data() {
    QTest::addColumn<Binding>("binding");
    QTest::addColumn<bool>("keptFromEarlierStart");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("bound");
    const QString reg = QStringLiteral("Register");
    const QString create = QStringLiteral("CreateSession");
    const QString list = QStringLiteral("ListShortcuts");
    const QString bind = QStringLiteral("BindShortcuts");
    QTest::newRow("bound with the session (Plasma 5.27)")
        << Binding::atCreateSession << false << QStringList{reg, create} << true;
    QTest::newRow("bound on request (portal 1.20)")
        << Binding::onBind << false << QStringList{reg, create, list, bind} << true;
    // Binding again would open KDE's shortcut settings at every start.
    QTest::newRow("kept from an earlier start")
        << Binding::onBind << true << QStringList{reg, create, list} << true;
    QTest::newRow("bind dialog cancelled")
        << Binding::refused << false << QStringList{reg, create, list, bind} << false;
}

// The application is named before the first session; the shortcut counts as bound only where
// the desktop lists it, and only then do its presses reach the picker.
void TestGlobalShortcutsPortal::boundOnceWhereTheDesktopBindsIt() {
    QFETCH(Binding, binding);
    QFETCH(bool, keptFromEarlierStart);
    QFETCH(QStringList, calls);
    QFETCH(bool, bound);
    StandInPortal standIn(bus->address());
    QVERIFY(standIn.isReady());
    standIn.setBinding(binding);
    if (keptFromEarlierStart)
        standIn.keepShortcutFromEarlierStart(kShortcut);
    static int connections = 0;
    int presses = 0;
    GlobalShortcutsPortal portal(
        QDBusConnection::connectToBus(bus->address(),
                                      QStringLiteral("picker %1").arg(++connections)),
        [&presses] { ++presses; });

    portal.bind();
    QTRY_COMPARE(membersCalled(standIn), calls);
    QTRY_COMPARE(portal.isBound(), bound);
    QCOMPARE(standIn.registeredApplications().values(), QStringList{QStringLiteral("marblequill")});
    QVERIFY(standIn.activate(kShortcut));
    QVERIFY(standIn.activate(QStringLiteral("another-applications-shortcut")));
    QTest::qWait(100);
    QCOMPARE(presses, bound ? 1 : 0);
}

MQ_TEST_MAIN_WITH(QGuiApplication, TestGlobalShortcutsPortal)
#include "tst_GlobalShortcutsPortal.moc"

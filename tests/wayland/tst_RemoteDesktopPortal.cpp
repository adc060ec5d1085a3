#include "TestEnvironment.h"

#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/Wayland/RemoteDesktopPortal.h"
#include "Platform/Wayland/WaylandAccessibility.h"
#include "Platform/Wayland/WaylandSyntheticEvents.h"
#include "support/PrivateSessionBus.h"
#include "support/StandInPortal.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QStandardPaths>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

const QString kNoKeyboard = QStringLiteral("the compositor offers no virtual keyboard");

// The keysyms sent through the portal, each with its state (1 pressed, 0 released).
QList<std::pair<int, uint>> keysymsSent(const StandInPortal& portal, const QString& session) {
    QList<std::pair<int, uint>> sent;
    for (const QDBusMessage& call : portal.calls()) {
        if (call.member() != QLatin1String("NotifyKeyboardKeysym") ||
            call.arguments().at(0).value<QDBusObjectPath>().path() != session)
            continue;
        sent.append({call.arguments().at(2).toInt(), call.arguments().at(3).toUInt()});
    }
    return sent;
}

} // namespace

// The paste route of GNOME and KDE Plasma, tried against a stand-in of their portal on a bus of
// its own: the permission asked for a keyboard alone, then Ctrl+V sent through the session.
class TestRemoteDesktopPortal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void grantedSessionPastesWithCtrlV();
    void refusedPermissionTypesNothingAndSaysWhy();

private:
    // A portal session started against the stand-in, settled.
    std::shared_ptr<RemoteDesktopPortal> startedPortal(StandInPortal& standIn);

    QTemporaryDir folder;
    std::unique_ptr<PrivateSessionBus> bus;
};

void TestRemoteDesktopPortal::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
    bus = std::make_unique<PrivateSessionBus>(folder.path());
    QVERIFY(!bus->address().isEmpty());
}

std::shared_ptr<RemoteDesktopPortal>
TestRemoteDesktopPortal::startedPortal(StandInPortal& standIn) {
    if (!standIn.isReady())
        return nullptr;
    auto portal = std::make_shared<RemoteDesktopPortal>(
        QDBusConnection::connectToBus(bus->address(), QStringLiteral("picker")));
    bool settled = false;
    portal->start([&settled] { settled = true; });
    if (!QTest::qWaitFor([&] { return settled; }, 5000))
        return nullptr;
    return portal;
}

void TestRemoteDesktopPortal::grantedSessionPastesWithCtrlV() {
    StandInPortal standIn(bus->address());
    const std::shared_ptr<RemoteDesktopPortal> portal = startedPortal(standIn);
    QVERIFY(portal);
    QCOMPARE(portal->state(), RemoteDesktopPortal::State::granted);
    QStringList members;
    for (const QDBusMessage& call : standIn.calls())
        members.append(call.member());
    QCOMPARE(members, (QStringList{QStringLiteral("CreateSession"), QStringLiteral("SelectDevices"),
                                   QStringLiteral("Start")}));
    const QVariantMap devices = qdbus_cast<QVariantMap>(standIn.calls().at(1).arguments().at(1));
    QCOMPARE(devices.value(QStringLiteral("types")).toUInt(), 1u);
    const QString session = standIn.calls().at(1).arguments().at(0).value<QDBusObjectPath>().path();

    const WaylandAccessibility trust(false, kNoKeyboard, portal);
    QVERIFY(trust.isTrusted());
    QVERIFY(trust.obstacle().isEmpty());
    WaylandSyntheticEvents events(portal);
    QVERIFY(events.postKey(VirtualKey::V, ModifierFlag::Command));
    const QList<std::pair<int, uint>> expected{
        {XKB_KEY_Control_L, 1}, {XKB_KEY_v, 1}, {XKB_KEY_v, 0}, {XKB_KEY_Control_L, 0}};
    QTRY_COMPARE(keysymsSent(standIn, session), expected);
}

// The picker then copies instead, and the log line it prints says why.
void TestRemoteDesktopPortal::refusedPermissionTypesNothingAndSaysWhy() {
    StandInPortal standIn(bus->address());
    standIn.setGrantsRemoteDesktop(false);
    const std::shared_ptr<RemoteDesktopPortal> portal = startedPortal(standIn);
    QVERIFY(portal);
    QCOMPARE(portal->state(), RemoteDesktopPortal::State::refused);
    const WaylandAccessibility trust(false, kNoKeyboard, portal);
    QVERIFY(!trust.isTrusted());
    QCOMPARE(trust.obstacle(), QStringLiteral("Typing into other applications is not available: "
                                              "the compositor offers no virtual keyboard, and "
                                              "the permission to type was refused."));
    WaylandSyntheticEvents events(portal);
    QVERIFY(!events.postKey(VirtualKey::V, ModifierFlag::Command));
    QTest::qWait(100);
    QCOMPARE(standIn.calls().last().member(), QStringLiteral("Start"));
}

MQ_TEST_MAIN_WITH(QGuiApplication, TestRemoteDesktopPortal)
#include "tst_RemoteDesktopPortal.moc"

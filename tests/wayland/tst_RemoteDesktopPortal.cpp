#include "TestEnvironment.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/Wayland/RemoteDesktopPortal.h"
#include "Platform/Wayland/RemoteDesktopRestoreToken.h"
#include "Platform/Wayland/WaylandAccessibility.h"
#include "Platform/Wayland/WaylandSyntheticEvents.h"
#include "support/PrivateSessionBus.h"
#include "support/StandInPortal.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QStandardPaths>

#include <linux/input-event-codes.h>
#include <sys/stat.h>

namespace {

const QString kNoKeyboard = QStringLiteral("the compositor offers no virtual keyboard");

// The key codes sent through the portal, each with its state (1 pressed, 0 released).
QList<std::pair<int, uint>> keysSent(const StandInPortal& portal, const QString& session) {
    QList<std::pair<int, uint>> sent;
    for (const QDBusMessage& call : portal.calls()) {
        if (call.member() != QLatin1String("NotifyKeyboardKeycode") ||
            call.arguments().at(0).value<QDBusObjectPath>().path() != session)
            continue;
        sent.append({call.arguments().at(2).toInt(), call.arguments().at(3).toUInt()});
    }
    return sent;
}

const QString kEarlierToken = QStringLiteral("token-of-an-earlier-start");

// The options the picker sent with SelectDevices.
QVariantMap deviceOptions(const StandInPortal& portal) {
    for (const QDBusMessage& call : portal.calls())
        if (call.member() == QLatin1String("SelectDevices"))
            return qdbus_cast<QVariantMap>(call.arguments().at(1));
    return {};
}

// The permission bits of the file at `path`; -1 when there is none.
int fileMode(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Every line the log and Qt's message handler received while it exists.
class LogCapture {
public:
    LogCapture() {
        Log::setSink([](const QString& line) { captured().append(line); });
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                             const QString& text) { captured().append(text); });
    }
    ~LogCapture() {
        Log::setSink({});
        qInstallMessageHandler(previous);
        captured().clear();
    }
    static QStringList& captured() {
        static QStringList lines;
        return lines;
    }

private:
    QtMessageHandler previous = nullptr;
};

} // namespace

// What the stored restore token is after a start.
enum class StoredAfter { handedOut, earlier, none };
Q_DECLARE_METATYPE(StoredAfter)

// The paste route of GNOME and KDE Plasma, tried against a stand-in of their portal on a bus of
// its own: the permission asked for a keyboard alone, then Ctrl+V sent through the session.
class TestRemoteDesktopPortal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void grantedSessionPastesWithCtrlV();
    void refusedPermissionTypesNothingAndSaysWhy();
    void grantPersistsWhereThePortalCan_data();
    void grantPersistsWhereThePortalCan();
    void endedSessionCopiesAndAsksAgain_data();
    void endedSessionCopiesAndAsksAgain();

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
    RemoteDesktopRestoreToken::drop();
}

std::shared_ptr<RemoteDesktopPortal>
TestRemoteDesktopPortal::startedPortal(StandInPortal& standIn) {
    if (!standIn.isReady())
        return nullptr;
    // A connection of its own each time: the portal learns the application's id once per
    // connection, before its first request.
    static int connections = 0;
    auto portal = std::make_shared<RemoteDesktopPortal>(QDBusConnection::connectToBus(
        bus->address(), QStringLiteral("picker %1").arg(++connections)));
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
    // The application is named by its .desktop file before the first session (GNOME 48 refuses
    // sessions of unnamed applications).
    QCOMPARE(members, (QStringList{QStringLiteral("Register"), QStringLiteral("CreateSession"),
                                   QStringLiteral("SelectDevices"), QStringLiteral("Start")}));
    QCOMPARE(standIn.registeredApplications().values(), QStringList{QStringLiteral("marblequill")});
    const QVariantMap devices = qdbus_cast<QVariantMap>(standIn.calls().at(2).arguments().at(1));
    QCOMPARE(devices.value(QStringLiteral("types")).toUInt(), 1u);
    const QString session = standIn.calls().at(2).arguments().at(0).value<QDBusObjectPath>().path();

    const WaylandAccessibility trust(false, kNoKeyboard, portal);
    QVERIFY(trust.isTrusted());
    QVERIFY(trust.obstacle().isEmpty());
    WaylandSyntheticEvents events(nullptr, portal);
    QVERIFY(events.postKey(VirtualKey::V, ModifierFlag::Command));
    // The keys of the keyboard, which paste under any layout.
    const QList<std::pair<int, uint>> expected{
        {KEY_LEFTCTRL, 1}, {KEY_V, 1}, {KEY_V, 0}, {KEY_LEFTCTRL, 0}};
    QTRY_COMPARE(keysSent(standIn, session), expected);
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
    WaylandSyntheticEvents events(nullptr, portal);
    QVERIFY(!events.postKey(VirtualKey::V, ModifierFlag::Command));
    QTest::qWait(100);
    QCOMPARE(standIn.calls().last().member(), QStringLiteral("Start"));
}

void TestRemoteDesktopPortal::grantPersistsWhereThePortalCan_data() {
    QTest::addColumn<uint>("version");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<bool>("grants");
    QTest::addColumn<bool>("sendsPersistMode");
    QTest::addColumn<bool>("sendsStoredToken");
    QTest::addColumn<StoredAfter>("storedAfter");
    QTest::newRow("first start asks to persist and keeps the token")
        << 2u << false << true << true << false << StoredAfter::handedOut;
    QTest::newRow("later start resumes with the token, which the new one replaces")
        << 2u << true << true << true << true << StoredAfter::handedOut;
    QTest::newRow("refusal drops the token it was offered")
        << 2u << true << false << true << true << StoredAfter::none;
    QTest::newRow("first-version portal gets neither option, the token stays unspent")
        << 1u << true << true << false << false << StoredAfter::earlier;
}

void TestRemoteDesktopPortal::grantPersistsWhereThePortalCan() {
    QFETCH(uint, version);
    QFETCH(bool, storedBefore);
    QFETCH(bool, grants);
    QFETCH(bool, sendsPersistMode);
    QFETCH(bool, sendsStoredToken);
    QFETCH(StoredAfter, storedAfter);
    RemoteDesktopRestoreToken::drop();
    if (storedBefore)
        QVERIFY(RemoteDesktopRestoreToken::store(kEarlierToken));
    StandInPortal standIn(bus->address());
    standIn.setRemoteDesktopVersion(version);
    standIn.setGrantsRemoteDesktop(grants);
    const LogCapture log;

    const std::shared_ptr<RemoteDesktopPortal> portal = startedPortal(standIn);
    QVERIFY(portal);
    QCOMPARE(portal->state(),
             grants ? RemoteDesktopPortal::State::granted : RemoteDesktopPortal::State::refused);
    const QVariantMap options = deviceOptions(standIn);
    QCOMPARE(options.value(QStringLiteral("types")).toUInt(), 1u);
    QCOMPARE(options.contains(QStringLiteral("persist_mode")), sendsPersistMode);
    if (sendsPersistMode)
        QCOMPARE(options.value(QStringLiteral("persist_mode")), QVariant(2u));
    QCOMPARE(options.contains(QStringLiteral("restore_token")), sendsStoredToken);
    if (sendsStoredToken)
        QCOMPARE(options.value(QStringLiteral("restore_token")).toString(), kEarlierToken);

    const std::optional<QString> stored = RemoteDesktopRestoreToken::load();
    switch (storedAfter) {
    case StoredAfter::handedOut:
        QVERIFY(!standIn.lastRestoreToken().isEmpty());
        QCOMPARE(stored.value_or(QString()), standIn.lastRestoreToken());
        QCOMPARE(fileMode(RemoteDesktopRestoreToken::path()), 0600);
        break;
    case StoredAfter::earlier:
        QCOMPARE(stored.value_or(QString()), kEarlierToken);
        break;
    case StoredAfter::none:
        QVERIFY(!stored);
        QVERIFY(!QFile::exists(RemoteDesktopRestoreToken::path()));
        break;
    }
    for (const QString& token : {kEarlierToken, standIn.lastRestoreToken()})
        QVERIFY(token.isEmpty() || !LogCapture::captured().join(u'\n').contains(token));
}

// How the desktop ends a granted session.
enum class Ending { closedByUser, keysRefused };
Q_DECLARE_METATYPE(Ending)

void TestRemoteDesktopPortal::endedSessionCopiesAndAsksAgain_data() {
    QTest::addColumn<Ending>("ending");
    QTest::newRow("stopped from the desktop's indicator") << Ending::closedByUser;
    QTest::newRow("keys answered with an error") << Ending::keysRefused;
}

// The user stops the remote control from GNOME's top bar: typing is no longer trusted, so the
// next choice is copied, and reading why asks the portal again, so that the choice after it
// types once the user grants it anew.
void TestRemoteDesktopPortal::endedSessionCopiesAndAsksAgain() {
    QFETCH(Ending, ending);
    StandInPortal standIn(bus->address());
    const std::shared_ptr<RemoteDesktopPortal> portal = startedPortal(standIn);
    QVERIFY(portal);
    QCOMPARE(portal->state(), RemoteDesktopPortal::State::granted);
    const WaylandAccessibility trust(false, kNoKeyboard, portal);
    WaylandSyntheticEvents events(nullptr, portal);
    if (ending == Ending::closedByUser) {
        QVERIFY(standIn.closeRemoteDesktopSession());
    } else {
        standIn.setRefusesKeys(true);
        QVERIFY(events.postKey(VirtualKey::V, ModifierFlag::Command));
    }
    QTRY_COMPARE(portal->state(), RemoteDesktopPortal::State::closed);
    QVERIFY(!trust.isTrusted());
    QVERIFY(!events.postKey(VirtualKey::V, ModifierFlag::Command));
    const auto sessionsAsked = [&] {
        return std::count_if(standIn.calls().begin(), standIn.calls().end(),
                             [](const QDBusMessage& call) {
                                 return call.member() == QLatin1String("CreateSession");
                             });
    };
    QCOMPARE(sessionsAsked(), 1);

    standIn.setRefusesKeys(false);
    QVERIFY(trust.obstacle().contains(QStringLiteral("the next choice asks for it again")));
    QTRY_COMPARE(portal->state(), RemoteDesktopPortal::State::granted);
    QCOMPARE(sessionsAsked(), 2);
    QVERIFY(trust.isTrusted());
    QVERIFY(events.postKey(VirtualKey::V, ModifierFlag::Command));
}

MQ_TEST_MAIN_WITH(QGuiApplication, TestRemoteDesktopPortal)
#include "tst_RemoteDesktopPortal.moc"

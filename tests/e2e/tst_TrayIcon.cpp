// The tray icon as a desktop panel sees it: the picker registers a status notifier item with the
// session's tray host, a left click (the host's Activate call) shows or hides the picker, and
// the host draws the item's menu.
#include "support/PickerSession.h"
#include "support/SessionBus.h"

#include "TestEnvironment.h"
#include "support/Screenshot.h"
#include "x11/support/ExternalCommand.h"
#include "x11/support/WindowProbe.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kTrayMissing = QStringLiteral("[Marblequill] No system tray is available: ");
const QString kHostConnection = QStringLiteral("tray-host");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kWatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
// The host's icon at the top right of the screen: the panel, opened 10 points below the pointer,
// leaves it uncovered.
constexpr QRect kIconFrame(1240, 0, 24, 16);

// The tray host's side of the status notifier protocol, as desktop panels offer it.
class StatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }

    // The item's bus name and its object path.
    QPair<QString, QString> item() const { return registered; }

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) {
        // An item names either its own bus name or its object path on the caller's connection.
        registered = service.startsWith(QLatin1Char('/'))
                         ? qMakePair(message().service(), service)
                         : qMakePair(service, QStringLiteral("/StatusNotifierItem"));
        items.append(service);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}

private:
    QStringList items;
    QPair<QString, QString> registered;
};

// The icon as a panel draws it: a window of the host's, which activates the item when a left
// click on it is released (Xfce's status tray does so), so the press reaches the picker first.
class HostIcon : public QWidget {
public:
    explicit HostIcon(std::function<void(const QPoint&)> activate)
        : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                               Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
        , activate(std::move(activate)) {
        setAutoFillBackground(true);
        setPalette(QPalette(Qt::darkCyan));
        setGeometry(kIconFrame);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            activate(event->globalPosition().toPoint());
    }

private:
    std::function<void(const QPoint&)> activate;
};

// A dbusmenu layout node, (ia{sv}av): its properties, then those of its children in turn.
void collectMenuItems(const QDBusArgument& node, QList<QVariantMap>& items) {
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (id != 0)
        items.append(properties);
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        collectMenuItems(child.variant().value<QDBusArgument>(), items);
    }
    node.endArray();
    node.endStructure();
}

// Where the colour pixels in `area` are: the panel's own grey has none, an icon has some.
QRect colourfulArea(const Screenshot& shot, const QRect& area) {
    QRect found;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (shot.colourfulPixels(QRect(x, y, 1, 1)) > 0)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// Whether the panel is on the screen: a visible window of the picker's, of the panel's size. In a
// system tray the icon is a visible window of the picker's too.
bool panelIsShown() {
    const ExternalCommand::Result found = ExternalCommand::run(
        QStringLiteral("xdotool"),
        {"search", "--onlyvisible", "--class", "^marblequill$", "getwindowgeometry", "%@"});
    return found.succeeded &&
           QString::fromUtf8(found.output).contains(QStringLiteral("Geometry: 320x400"));
}

// Xfce's panel along the top of the screen with its status tray alone, on the test's bus: a
// status notifier host as users have it. Its settings daemon comes up through the bus, with the
// test's settings folder.
class XfcePanel {
public:
    static constexpr QRect strip{0, 0, 1280, 26};

    ~XfcePanel() {
        panel.kill();
        panel.waitForFinished(3000);
    }

    static bool isInstalled() {
        return !QStandardPaths::findExecutable(QStringLiteral("xfce4-panel")).isEmpty();
    }

    bool start() {
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") +
                               QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
        QFile settings(folder + QStringLiteral("/xfce4-panel.xml"));
        if (!QDir().mkpath(folder) || !settings.open(QIODevice::WriteOnly) ||
            settings.write(kSettings) != qsizetype(std::strlen(kSettings)))
            return false;
        settings.close();
        panel.start(QStringLiteral("xfce4-panel"), {});
        // A connection of its own: Qt's shared session bus connection may have been tried (by
        // Qt 6.8's desktop theme, for the portal's settings) when the application started, before
        // the test's bus was up, and stays unconnected.
        const QString name = QStringLiteral("xfce-panel-watch");
        const bool registered = [&] {
            const QDBusConnection bus = QDBusConnection::connectToBus(
                qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name);
            return panel.waitForStarted(5000) && bus.isConnected() &&
                   QTest::qWaitFor(
                       [&] { return bus.interface()->isServiceRegistered(kWatcherName); }, 10000);
        }();
        QDBusConnection::disconnectFromBus(name);
        return registered;
    }

private:
    static constexpr const char* kSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

    QProcess panel;
};

} // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionBus> bus;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<PickerSession> session;
    int activationsAnswered = 0;

    QDBusConnection host() const { return QDBusConnection(kHostConnection); }

    // The test's own tray host: its watcher, which the picker registers its item with.
    bool startStandInHost() {
        QDBusConnection connection = QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), kHostConnection);
        watcher = std::make_unique<StatusNotifierWatcher>();
        return connection.isConnected() &&
               connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher.get(),
                                         QDBusConnection::ExportScriptableContents) &&
               connection.registerService(kWatcherName);
    }

    // The picker, registered with the stand-in host.
    bool startPicker() {
        if (!startStandInHost())
            return false;
        session = std::make_unique<PickerSession>();
        return session->launch() &&
               QTest::qWaitFor([&] { return !watcher->item().first.isEmpty(); }, 10000);
    }

    QDBusMessage itemCall(const QString& interface, const QString& method) const {
        return QDBusMessage::createMethodCall(watcher->item().first, watcher->item().second,
                                              interface, method);
    }

    // The host's Activate call, as a panel makes it for a left click at `at`.
    void activate(const QPoint& at) {
        QDBusMessage message = itemCall(kItemInterface, QStringLiteral("Activate"));
        message << at.x() << at.y();
        auto* answer = new QDBusPendingCallWatcher(host().asyncCall(message), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this](auto* call) {
            if (!call->isError())
                ++activationsAnswered;
            call->deleteLater();
        });
    }

    bool activateAndWait(const QPoint& at) {
        const int before = activationsAnswered;
        activate(at);
        return QTest::qWaitFor([&] { return activationsAnswered > before; }, 5000);
    }

    // A click of the pointer on the host's icon, until the host's activation has been answered.
    bool clickIcon() {
        const int before = activationsAnswered;
        return WindowProbe::clickAt(kIconFrame.center()) &&
               QTest::qWaitFor([&] { return activationsAnswered > before; }, 5000);
    }

    // The entries of the menu the host shows for the item.
    std::optional<QList<QVariantMap>> menuItems() const {
        QDBusMessage getMenu =
            itemCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        getMenu << kItemInterface << QStringLiteral("Menu");
        const QDBusMessage menu = host().call(getMenu);
        if (menu.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        const QString menuPath = menu.arguments()
                                     .value(0)
                                     .value<QDBusVariant>()
                                     .variant()
                                     .value<QDBusObjectPath>()
                                     .path();
        QDBusMessage getLayout = QDBusMessage::createMethodCall(
            watcher->item().first, menuPath, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        getLayout << 0 << -1 << QStringList();
        const QDBusMessage layout = host().call(getLayout);
        if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() != 2)
            return std::nullopt;
        QList<QVariantMap> items;
        collectMenuItems(layout.arguments().at(1).value<QDBusArgument>(), items);
        return items;
    }

private slots:
    // One bus for all the tests; a tray host and a picker of each test's own.
    void initTestCase() {
        bus = std::make_unique<SessionBus>();
        QVERIFY(bus->start());
    }

    void cleanupTestCase() { bus.reset(); }

    void cleanup() {
        session.reset();
        QDBusConnection::disconnectFromBus(kHostConnection);
        watcher.reset();
    }

    // Activated without a press of the pointer, as from the host's keyboard navigation.
    void activationTogglesThePicker() {
        QVERIFY(startPicker());
        // With a tray, the menu is there: no word about reaching it otherwise.
        QVERIFY(std::ranges::none_of(session->app().lines(), [](const QString& line) {
            return line.startsWith(kTrayMissing);
        }));
        QVERIFY(session->openTarget());

        QVERIFY(activateAndWait({1200, 10}));
        QVERIFY(session->panel().waitUntilShown());
        QVERIFY(activateAndWait({1200, 10}));
        QVERIFY(session->panel().waitUntilHidden());
    }

    // A click of the pointer on the icon: its press is a click outside the shown panel, which
    // closes it before the host's activation arrives. Each click toggles the picker all the same.
    void clickOnTheIconTogglesThePicker() {
        QVERIFY(startPicker());
        HostIcon icon([this](const QPoint& at) { activate(at); });
        icon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&icon));
        QVERIFY(session->openTarget());

        for (const bool shown : {true, false, true, false}) {
            QVERIFY(clickIcon());
            QVERIFY(shown ? session->panel().waitUntilShown() : session->panel().waitUntilHidden());
            // What the activation did shows at once; a panel shown again would be up by now.
            QTest::qWait(300);
            QCOMPARE(session->panel().isShown(), shown);
        }

        // Closed by a click elsewhere, the panel comes back with a click on the icon right after.
        QVERIFY(clickIcon());
        QVERIFY(session->panel().waitUntilShown());
        QVERIFY(WindowProbe::clickAt(kIconFrame.bottomLeft() + QPoint(-400, 600)));
        QVERIFY(session->panel().waitUntilHidden());
        QVERIFY(clickIcon());
        QVERIFY(session->panel().waitUntilShown());
    }

    void clickOnTheIconInXfcesPanelTogglesThePicker_data() {
        QTest::addColumn<bool>("statusNotifier");
        QTest::newRow("status notifier item") << true;
        // Without a session bus, Qt embeds the icon in the panel's system tray instead: the
        // icon is a window of the picker's, whose press Qt reports as the activation.
        QTest::newRow("system tray (XEmbed)") << false;
    }

    // The same clicks on the icon Xfce's panel shows for the picker.
    void clickOnTheIconInXfcesPanelTogglesThePicker() {
        QFETCH(bool, statusNotifier);
        if (!XfcePanel::isInstalled())
            QSKIP("xfce4-panel is not installed");
        XfcePanel xfce;
        QVERIFY(xfce.start());
        session = std::make_unique<PickerSession>();
        if (!statusNotifier) {
            QProcessEnvironment withoutBus = QProcessEnvironment::systemEnvironment();
            withoutBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                              QStringLiteral("unix:path=/nonexistent"));
            session->app().setLauncher({QStringLiteral("env")}, withoutBus);
        }
        QVERIFY(session->launch());
        // The picker's icon, where the panel has put it.
        const std::optional<Screenshot> shot = Screenshot::waitFor(
            QStringLiteral("xfce-icon"),
            [](const Screenshot& shot) { return shot.colourfulPixels(XfcePanel::strip) > 20; },
            10000);
        QVERIFY(shot);
        const QPoint icon = colourfulArea(*shot, XfcePanel::strip).center();
        QVERIFY(session->openTarget());

        for (const bool shown : {true, false, true, false}) {
            QVERIFY(WindowProbe::clickAt(icon));
            QVERIFY(QTest::qWaitFor([&] { return panelIsShown() == shown; }, 5000));
            // The activation follows the press (a system tray) or the release over the bus (a
            // status notifier host): a panel shown again would be up by now.
            QTest::qWait(500);
            QCOMPARE(panelIsShown(), shown);
        }
    }

    // The host draws the menu in its own process and keeps its keys: it shows no shortcut that
    // would do nothing there.
    void theMenuShowsNoShortcutItCannotServe() {
        QVERIFY(startPicker());
        const std::optional<QList<QVariantMap>> items = menuItems();
        QVERIFY(items);
        QStringList labels;
        for (const QVariantMap& item : *items) {
            QVERIFY2(!item.contains(QStringLiteral("shortcut")),
                     qPrintable(item.value(QStringLiteral("label")).toString()));
            if (item.value(QStringLiteral("type")) != QStringLiteral("separator"))
                labels.append(item.value(QStringLiteral("label")).toString());
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("About Marblequill"),
                                      QStringLiteral("Check for Updates..."),
                                      QStringLiteral("Quit Marblequill")}));
    }
};

MQ_TEST_MAIN(TestTrayIcon)
#include "tst_TrayIcon.moc"

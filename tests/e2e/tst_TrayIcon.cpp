// The tray icon as a desktop panel sees it: the picker registers a status notifier item with the
// session's tray host, a left click (the host's Activate call) shows or hides the picker, and
// the host draws the item's menu.
#include "support/PickerSession.h"
#include "support/SessionBus.h"

#include "TestEnvironment.h"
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
#include <QMouseEvent>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kTrayMissing = QStringLiteral("[Marblequill] No system tray is available: ");
const QString kHostConnection = QStringLiteral("tray-host");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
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
    void forgetItems() {
        items.clear();
        registered = {};
    }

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
    QList<QDBusVariant> children;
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

} // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionBus> bus;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<PickerSession> session;
    int activationsAnswered = 0;

    QDBusConnection host() const { return QDBusConnection(kHostConnection); }

    // The picker, registered with the tray host.
    bool startPicker() {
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
    // One bus with a tray host on it for all the tests; a picker of each test's own.
    void initTestCase() {
        bus = std::make_unique<SessionBus>();
        QVERIFY(bus->start());
        QDBusConnection connection = QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), kHostConnection);
        QVERIFY(connection.isConnected());
        watcher = std::make_unique<StatusNotifierWatcher>();
        QVERIFY(connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher.get(),
                                          QDBusConnection::ExportScriptableContents));
        QVERIFY(connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(kHostConnection);
        watcher.reset();
        bus.reset();
    }

    void init() { watcher->forgetItems(); }
    void cleanup() { session.reset(); }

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

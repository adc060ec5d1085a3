// The tray icon as a desktop panel sees it: the picker registers a status notifier item with the
// session's tray host, and a left click (the host's Activate call) shows or hides the picker.
#include "support/PickerSession.h"
#include "support/SessionBus.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QtTest>

#include <memory>

namespace {

const QString kTrayMissing = QStringLiteral("[Marblequill] No system tray is available: ");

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

} // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionBus> bus;
    std::unique_ptr<PickerSession> session;

private slots:
    void cleanup() {
        session.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-host"));
        bus.reset();
    }

    void clickOnTheIconTogglesThePicker() {
        bus = std::make_unique<SessionBus>();
        QVERIFY(bus->start());
        QDBusConnection host = QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("tray-host"));
        QVERIFY(host.isConnected());
        StatusNotifierWatcher watcher;
        QVERIFY(host.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                    QDBusConnection::ExportScriptableContents));
        QVERIFY(host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch());
        QVERIFY(QTest::qWaitFor([&] { return !watcher.item().first.isEmpty(); }, 10000));
        // With a tray, the menu is there: no word about reaching it otherwise.
        QVERIFY(std::ranges::none_of(session->app().lines(), [](const QString& line) {
            return line.startsWith(kTrayMissing);
        }));
        QVERIFY(session->openTarget());

        const auto click = [&] {
            QDBusMessage activate = QDBusMessage::createMethodCall(
                watcher.item().first, watcher.item().second,
                QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
            activate << 1200 << 10;
            return host.call(activate, QDBus::BlockWithGui, 5000).type() !=
                   QDBusMessage::ErrorMessage;
        };
        QVERIFY(click());
        QVERIFY(session->panel().waitUntilShown());
        QVERIFY(click());
        QVERIFY(session->panel().waitUntilHidden());
    }
};

MQ_TEST_MAIN(TestTrayIcon)
#include "tst_TrayIcon.moc"

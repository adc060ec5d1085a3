// The channel by which a later start reaches the running picker, over a local socket (the
// route where the session has no bus; the bus route is tried end to end).
#include "TestEnvironment.h"

#include "Platform/Foundation/InstanceChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestInstanceChannel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> runtime;

    InstanceChannel::Address address() const {
        return {.busService = QStringLiteral("com.marblequill.Test"),
                .socketPath = runtime->filePath(QStringLiteral("marblequill-_7"))};
    }

private slots:
    void initTestCase() {
        // No bus answers there, whatever session the tests run in.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/marblequill-test-bus");
    }

    void init() {
        runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(runtime->isValid());
    }

    void laterStartHandsItsArgumentsToTheFirst_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("toggle") << QStringList{"--toggle"};
        QTest::newRow("spaces, quotes and emoji")
            << QStringList{"--target-app", "my \"app\" 😀", "", "--about"};
    }

    void laterStartHandsItsArgumentsToTheFirst() {
        QFETCH(QStringList, arguments);
        InstanceChannel running(address());
        QCOMPARE(running.claim(), InstanceChannel::Claim::claimed);
        QSignalSpy received(&running, &InstanceChannel::argumentsReceived);

        InstanceChannel later(address());
        QCOMPARE(later.claim(), InstanceChannel::Claim::heldElsewhere);
        QVERIFY2(later.send(arguments), qPrintable(later.errorString()));
        QCOMPARE(later.routeName(), QStringLiteral("local socket"));
        QVERIFY(received.wait(2000) || received.size() == 1);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toStringList(), arguments);
    }

    // The self-check asks the holder how it is, without claiming or acting on anything; with no
    // holder it hears nothing and waits for nobody.
    void holderAnswersTheStatusQuestion() {
        InstanceChannel running(address());
        QCOMPARE(running.claim(), InstanceChannel::Claim::claimed);
        const QJsonObject status{{"holdsHotkey", true}, {"version", "1.2.3"}};
        running.setStatusProvider([&] { return status; });
        QSignalSpy received(&running, &InstanceChannel::argumentsReceived);

        InstanceChannel asking(address());
        QCOMPARE(asking.askStatus(), std::optional(status));
        QCOMPARE(asking.routeName(), QStringLiteral("local socket"));
        QTest::qWait(50);
        QCOMPARE(received.size(), 0);
        // And the holder still takes arguments afterwards.
        QVERIFY(InstanceChannel(address()).send({QStringLiteral("--toggle")}));
        QTRY_COMPARE(received.size(), 1);
    }

    void withoutAHolderTheStatusQuestionGoesUnanswered() {
        InstanceChannel asking(address());
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(asking.askStatus(), std::nullopt);
        QVERIFY(elapsed.elapsed() < 500);
        QVERIFY(!asking.errorString().isEmpty());
    }

    // A crashed picker leaves its socket file and its lock file, which no process holds any
    // more: the next start takes both over.
    void socketOfAnInstanceThatIsGoneIsTakenOver() {
        for (const QString& path : {address().socketPath, address().socketPath + ".lock"}) {
            QFile leftOver(path);
            QVERIFY(leftOver.open(QIODevice::WriteOnly));
            leftOver.write("left over\n");
        }

        InstanceChannel next(address());
        QCOMPARE(next.claim(), InstanceChannel::Claim::claimed);
        QSignalSpy received(&next, &InstanceChannel::argumentsReceived);
        InstanceChannel later(address());
        QCOMPARE(later.claim(), InstanceChannel::Claim::heldElsewhere);
        QVERIFY(later.send({QStringLiteral("--show-picker")}));
        QTRY_COMPARE(received.size(), 1);
    }

    void nobodyAnsweringFailsInTime() {
        InstanceChannel alone(address());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!alone.send({QStringLiteral("--toggle")}, 300));
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!alone.errorString().isEmpty());
    }

    void foreignBytesOnTheSocketReportNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("--toggle\n");
        QTest::newRow("an object") << QByteArray("{\"toggle\":true}\n");
        QTest::newRow("endless line") << QByteArray(200 * 1024, 'x');
    }

    void foreignBytesOnTheSocketReportNothing() {
        QFETCH(QByteArray, bytes);
        InstanceChannel running(address());
        QCOMPARE(running.claim(), InstanceChannel::Claim::claimed);
        QSignalSpy received(&running, &InstanceChannel::argumentsReceived);
        QLocalSocket socket;
        socket.connectToServer(address().socketPath);
        QVERIFY(socket.waitForConnected(1000));
        socket.write(bytes);
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);

        // And the channel still serves the next start.
        InstanceChannel later(address());
        QVERIFY(later.send({QStringLiteral("--about")}));
        QTRY_COMPARE(received.size(), 1);
    }

    // One picker per X server and user: its screens share it, other servers have their own, on
    // the bus that all of a user's logins share as on the socket.
    void channelIsNamedForTheDisplay_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("sameAs");
        QTest::addColumn<bool>("same");
        QTest::newRow("screen of a server") << ":7.1"
                                            << ":7" << true;
        QTest::newRow("other server") << ":7"
                                      << ":70" << false;
        QTest::newRow("remote server") << "host:7"
                                       << ":7" << false;
        QTest::newRow("Wayland socket") << "wayland-1"
                                        << "wayland-2" << false;
    }

    void channelIsNamedForTheDisplay() {
        QFETCH(QString, display);
        QFETCH(QString, sameAs);
        QFETCH(bool, same);
        const QByteArray saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", display.toLocal8Bit());
        const InstanceChannel::Address first = InstanceChannel::Address::forSession();
        qputenv("DISPLAY", sameAs.toLocal8Bit());
        const InstanceChannel::Address second = InstanceChannel::Address::forSession();
        qputenv("DISPLAY", saved);
        QCOMPARE(first.socketPath == second.socketPath, same);
        QCOMPARE(first.busService == second.busService, same);
        QVERIFY(QFileInfo(first.socketPath).fileName().startsWith(QStringLiteral("marblequill-")));
        // What the bus accepts as a name: elements of letters, digits and "_", none starting
        // with a digit.
        static const QRegularExpression busName(
            QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
        QVERIFY2(busName.match(first.busService).hasMatch(), qPrintable(first.busService));
    }

    void folderThatCannotHoldTheSocketRunsWithoutChannel() {
        QFile file(runtime->filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        InstanceChannel channel({.busService = QStringLiteral("com.marblequill.Test"),
                                 .socketPath = file.fileName() + QStringLiteral("/socket")});
        QCOMPARE(channel.claim(), InstanceChannel::Claim::unavailable);
        QVERIFY(!channel.errorString().isEmpty());
    }
};

MQ_TEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_InstanceChannel.moc"

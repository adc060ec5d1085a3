// Alt+click (Option-click) copies under the window managers that bind Alt+button 1 to moving
// windows: the panel is unmanaged at every show, so their bindings never see the click. Made as
// a user's script makes it, Alt held across separate xdotool commands, three times in a row,
// with a letter typed into the application in front after each copy. That application has a
// menu bar: a lone Alt tap left there would put it in keyboard mode, the letter would open a
// menu, and the menu's grab would take the next hot key and click. Each manager runs with its
// own defaults (openbox with Debian's /etc/xdg/openbox/rc.xml); one not installed is skipped.
#include "support/PickerSession.h"
#include "support/SessionBus.h"
#include "support/WorkingApplication.h"

#include "TestEnvironment.h"
#include "x11/support/ExternalCommand.h"
#include "x11/support/ForeignClipboardOwner.h"
#include "x11/support/Xdotool.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QList<int> kCategories{7, 5, 4};
const QString kCopied =
    QStringLiteral("ClipboardManager: Copied emoji 'grinning face' (😀) to clipboard");
constexpr int kAttempts = 3;

// Whether a window manager has announced itself on the root window.
bool hasSupportingWindow() {
    const ExternalCommand::Result result =
        ExternalCommand::run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
    return result.succeeded && result.output.contains("window id");
}

// xfwm4 from 4.20 on (Debian 13) lets the Alt of an Alt+click reach the application in front as
// a lone tap, which puts its menu bar in keyboard mode: a known fault, not mended yet.
bool passesAltTapsOn(const QString& manager) {
    if (manager != QStringLiteral("xfwm4"))
        return true;
    const ExternalCommand::Result result =
        ExternalCommand::run(QStringLiteral("xfwm4"), {"--version"});
    const QRegularExpressionMatch version =
        QRegularExpression(QStringLiteral("version (\\d+)\\.(\\d+)"))
            .match(QString::fromUtf8(result.output));
    return !version.hasMatch() ||
           std::pair(version.captured(1).toInt(), version.captured(2).toInt()) < std::pair(4, 20);
}

// A window manager replacing the one running, until this object goes.
class WindowManager {
public:
    explicit WindowManager(const QStringList& command) {
        // A manager that has gone leaves its announcement, naming a window id the server may
        // give the next manager's window: cleared, it tells when the new one is in charge.
        ExternalCommand::run(QStringLiteral("xprop"),
                             {"-root", "-remove", "_NET_SUPPORTING_WM_CHECK"});
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start(command.first(), command.mid(1));
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && manager.state() != QProcess::NotRunning) {
            if (hasSupportingWindow()) {
                ready = true;
                return;
            }
            QTest::qWait(100);
        }
    }
    ~WindowManager() {
        manager.kill();
        ExternalCommand::waitForFinished(manager, 3000);
    }
    bool isReady() const { return ready && manager.state() == QProcess::Running; }

private:
    QProcess manager;
    bool ready = false;
};

} // namespace

class TestOptionClickUnderWindowManagers : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch());
    }
    void cleanup() { session.reset(); }

    void everyOptionClickCopies_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("needs");
        QTest::newRow("openbox, Debian's rc.xml")
            << QStringList{"openbox", "--replace", "--sm-disable", "--config-file",
                           "/etc/xdg/openbox/rc.xml"}
            << "/etc/xdg/openbox/rc.xml";
        QTest::newRow("xfwm4") << QStringList{"xfwm4", "--replace", "--compositor=off"}
                               << QString();
        QTest::newRow("metacity") << QStringList{"metacity", "--replace"} << QString();
        // Marco ends without its settings schemas (mate-settings-daemon-common).
        QTest::newRow("Marco")
            << QStringList{"marco", "--replace", "--no-composite"}
            << "/usr/share/glib-2.0/schemas/org.mate.peripherals-mouse.gschema.xml";
        QTest::newRow("KWin") << QStringList{"kwin_x11", "--replace"} << QString();
    }
    void everyOptionClickCopies() {
        QFETCH(QStringList, command);
        QFETCH(QString, needs);
        if (QStandardPaths::findExecutable(command.first()).isEmpty() ||
            (!needs.isEmpty() && !QFile::exists(needs)))
            QSKIP(qPrintable(command.first() + " is not installed"));
        if (!passesAltTapsOn(command.first()))
            QSKIP("known fault: xfwm4 4.20 passes the Alt of an Alt+click on to the application");
        // xfwm4 reads its settings over the session bus, and ends without them.
        SessionBus bus;
        QVERIFY(bus.start());
        WindowManager manager(command);
        QVERIFY(manager.isReady());
        WorkingApplication application(WorkingApplication::Kind::MenuBarApplication);
        QVERIFY(application.isReady());

        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            QVERIFY(session->showPanel());
            QVERIFY2(session->panel().isOverrideRedirect(),
                     "managed at show " + QByteArray::number(attempt));
            // From the second show on, Recent holds the copied emoji above the categories.
            const QList<int> sections = attempt == 1 ? kCategories : QList<int>{1} + kCategories;
            QVERIFY(session->waitForGrid("browsing", sections));
            const qsizetype since = session->printedSoFar();
            // The grinning face, first of Smileys.
            const QPoint grin = PanelLayout(sections).item(attempt == 1 ? 0 : 1, 0).center();
            QVERIFY(session->panel().clickAcrossCommands(grin, QStringLiteral("alt")));
            QVERIFY2(session->waitForLineAfter(since, kCopied),
                     "not copied at attempt " + QByteArray::number(attempt));
            QVERIFY(session->panel().waitUntilHidden());
            QCOMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("😀")));
            QVERIFY(Xdotool::type(QStringLiteral("f")));
        }
        const std::optional<QString> typed = application.textTyped();
        QVERIFY2(typed == QStringLiteral("fff"), qPrintable(typed.value_or("(nothing)")));
    }

private:
    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestOptionClickUnderWindowManagers)
#include "tst_OptionClickUnderWindowManagers.moc"

// A key or click the picker takes while Alt is held leaves no lone Alt tap in the application
// the user works in. A Qt or KDE application that sees Alt pressed and released with nothing
// between puts its menu bar in keyboard mode, and the next letter typed opens a menu instead of
// being typed. The targets: a Qt Widgets application with a menu bar, in a style that moves to
// it on an Alt tap as KDE's does, and KWrite where it is installed. Alt+click is made as users
// and their tools make it, in one xdotool command and across three, under openbox with its
// Alt+drag binding.
#include "support/PickerSession.h"
#include "support/WorkingApplication.h"

#include "TestEnvironment.h"
#include "x11/support/ForeignClipboardOwner.h"
#include "x11/support/Xdotool.h"

#include <QStandardPaths>
#include <QtTest>

namespace {

const QList<int> kCategories{7, 5, 4};
const QList<int> kOneResult{1};
// What the user types into the application once the panel has gone.
const QString kNextLetter = QStringLiteral("f");

using Target = WorkingApplication::Kind;
enum class Action { OptionReturnThenEscape, OptionClick, OptionClickAcrossCommands };

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Action)

class TestHeldModifierTaps : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch());
    }
    void cleanup() { session.reset(); }

    void theLetterAfterwardsIsTyped_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<Action>("action");
        for (const auto& [name, target] : {std::pair{"menu bar", Target::MenuBarApplication},
                                           std::pair{"KWrite", Target::KWrite}}) {
            QTest::addRow("%s, Alt+Return then Escape", name)
                << target << Action::OptionReturnThenEscape;
            QTest::addRow("%s, Alt+click", name) << target << Action::OptionClick;
            QTest::addRow("%s, Alt+click across commands", name)
                << target << Action::OptionClickAcrossCommands;
        }
    }
    void theLetterAfterwardsIsTyped() {
        QFETCH(Target, target);
        QFETCH(Action, action);
        if (target == Target::KWrite && QStandardPaths::findExecutable("kwrite").isEmpty())
            QSKIP("KWrite is not installed (apt-get install --no-install-recommends kwrite)");
        WorkingApplication application(target);
        QVERIFY(application.isReady());
        QVERIFY(session->showPanel());
        QVERIFY(session->waitForGrid("browsing", kCategories));

        perform(action);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(session->panel().waitUntilHidden());

        QVERIFY(Xdotool::type(kNextLetter));
        QCOMPARE(application.textTyped(), std::optional(kNextLetter));
    }

private:
    void perform(Action action) {
        if (action == Action::OptionReturnThenEscape)
            return openToneSelectorAndLeave();
        // The grinning face, first of Smileys.
        const QPoint grin = PanelLayout(kCategories).item(0, 0).center();
        if (action == Action::OptionClick)
            QVERIFY(session->panel().click(grin, 1, "alt"));
        else
            QVERIFY(session->panel().clickAcrossCommands(grin, QStringLiteral("alt")));
        QVERIFY(session->panel().waitUntilHidden());
        QCOMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("😀")));
    }

    void openToneSelectorAndLeave() {
        QVERIFY(Xdotool::type(QStringLiteral("victory")));
        const std::optional<PanelPicture> result = session->waitForGrid("victory", kOneResult);
        QVERIFY(result);
        QVERIFY(Xdotool::key({QStringLiteral("Down"), QStringLiteral("alt+Return")}));
        QVERIFY(session->waitForToneSelector(PanelLayout(kOneResult).item(0, 0), *result));
        // The first Escape closes the selector alone, the second the panel.
        QVERIFY(Xdotool::key({QStringLiteral("Escape"), QStringLiteral("Escape")}));
    }

    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestHeldModifierTaps)
#include "tst_HeldModifierTaps.moc"

// Which applications get Ctrl+V, Ctrl+Shift+V or key strokes, by window class, with the
// user's own additions from the settings file.
#include "Managers/PasteMethodRules.h"
#include "Platform/Foundation/UserDefaults.h"

#include "TestEnvironment.h"
#include "support/SettingsFile.h"

#include <QtTest>

Q_DECLARE_METATYPE(PasteMethod)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestPasteMethodRules : public QObject {
    Q_OBJECT

private slots:
    void methodByWindowClass_data() {
        QTest::addColumn<QStringList>("userPasteKey");
        QTest::addColumn<QStringList>("userKeyStrokes");
        QTest::addColumn<std::optional<QString>>("windowClass");
        QTest::addColumn<PasteMethod>("expected");

        const QStringList none;
        QTest::newRow("GTK application")
            << none << none << std::optional<QString>("Zenity") << PasteMethod::PasteKey;
        QTest::newRow("no class") << none << none << std::optional<QString>()
                                  << PasteMethod::PasteKey;
        QTest::newRow("VTE terminal") << none << none << std::optional<QString>("Lxterminal")
                                      << PasteMethod::TerminalPasteKey;
        QTest::newRow("Konsole's app_id")
            << none << none << std::optional<QString>("org.kde.konsole")
            << PasteMethod::TerminalPasteKey;
        QTest::newRow("GNOME Terminal's app_id")
            << none << none << std::optional<QString>("org.gnome.Terminal")
            << PasteMethod::TerminalPasteKey;
        QTest::newRow("foot's app_id")
            << none << none << std::optional<QString>("foot") << PasteMethod::TerminalPasteKey;
        QTest::newRow("class in other case")
            << none << none << std::optional<QString>("ALACRITTY") << PasteMethod::TerminalPasteKey;
        QTest::newRow("xterm") << none << none << std::optional<QString>("XTerm")
                               << PasteMethod::KeyStrokes;
        // Editors whose Ctrl+V is not paste, by the classes their windows carry.
        const QStringList editors{"Emacs", "Gvim", "Vim", "nvim-qt"};
        for (const QString& editor : editors)
            QTest::newRow(qPrintable(editor))
                << none << none << std::optional<QString>(editor) << PasteMethod::KeyStrokes;
        QTest::newRow("user's own terminal")
            << QStringList{" MyTerm "} << none << std::optional<QString>("myterm")
            << PasteMethod::TerminalPasteKey;
        QTest::newRow("user moves xterm to the paste key")
            << QStringList{"XTerm"} << none << std::optional<QString>("XTerm")
            << PasteMethod::TerminalPasteKey;
        QTest::newRow("user's key strokes win over everything")
            << QStringList{"kitty"} << QStringList{"kitty"} << std::optional<QString>("kitty")
            << PasteMethod::KeyStrokes;
    }

    void methodByWindowClass() {
        QFETCH(QStringList, userPasteKey);
        QFETCH(QStringList, userKeyStrokes);
        QFETCH(std::optional<QString>, windowClass);
        QFETCH(PasteMethod, expected);
        QCOMPARE(PasteMethodRules(userPasteKey, userKeyStrokes).methodFor(windowClass), expected);
    }

    void typedTextByWindowClass_data() {
        QTest::addColumn<QStringList>("userPastedNotTyped");
        QTest::addColumn<std::optional<QString>>("windowClass");
        QTest::addColumn<bool>("takesTypedText");
        const QStringList none;
        QTest::newRow("GTK entry") << none << std::optional<QString>("zenity") << true;
        QTest::newRow("terminal") << none << std::optional<QString>("foot") << true;
        QTest::newRow("unknown application") << none << std::optional<QString>() << true;
        QTest::newRow("Chromium on Wayland") << none << std::optional<QString>("chromium") << false;
        QTest::newRow("Chromium under Xwayland")
            << none << std::optional<QString>("Chromium") << false;
        QTest::newRow("KWrite's app_id")
            << none << std::optional<QString>("org.kde.kwrite") << false;
        QTest::newRow("Kate's app_id") << none << std::optional<QString>("org.kde.kate") << false;
        QTest::newRow("user's own application")
            << QStringList{" Zenity "} << std::optional<QString>("zenity") << false;
    }

    // Applications whose key events lose characters above U+FFFF are pasted into instead.
    void typedTextByWindowClass() {
        QFETCH(QStringList, userPastedNotTyped);
        QFETCH(std::optional<QString>, windowClass);
        QFETCH(bool, takesTypedText);
        QCOMPARE(PasteMethodRules({}, {}, userPastedNotTyped).takesTypedText(windowClass),
                 takesTypedText);
    }

    // As a user writes the lists by hand: comma-separated, one entry alone.
    void userListsComeFromTheSettingsFile() {
        QVERIFY(QDir().mkpath(QFileInfo(SettingsFile::path()).path()));
        SettingsFile::write("[General]\nterminalsPastingWithCtrlShiftV=Zenity, Other\n"
                            "terminalsTypedByKeyStrokes=Lxterminal\n"
                            "applicationsPastedIntoInsteadOfTyped=mousepad\n");
        UserDefaults::standard().reload();

        const PasteMethodRules rules = PasteMethodRules::fromUserDefaults();

        QCOMPARE(rules.methodFor(QStringLiteral("Zenity")), PasteMethod::TerminalPasteKey);
        QCOMPARE(rules.methodFor(QStringLiteral("Other")), PasteMethod::TerminalPasteKey);
        QCOMPARE(rules.methodFor(QStringLiteral("Lxterminal")), PasteMethod::KeyStrokes);
        QCOMPARE(rules.methodFor(QStringLiteral("XTerm")), PasteMethod::KeyStrokes);
        QVERIFY(!rules.takesTypedText(QStringLiteral("Mousepad")));
        QVERIFY(rules.takesTypedText(QStringLiteral("Lxterminal")));
    }
};

MQ_TEST_GUILESS_MAIN(TestPasteMethodRules)
#include "tst_PasteMethodRules.moc"

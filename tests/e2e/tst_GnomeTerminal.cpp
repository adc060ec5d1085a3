// GNOME Terminal as the application typed into, over the default catalogue. It pastes with
// Ctrl+Shift+V, and only the types the clipboard told it of after its latest change of owner:
// it asks for them at once on every change, and a paste key that comes before the answer is
// dropped. Each emoji is chosen as a user chooses it, with Return right after its name or with a
// click on its cell, the name's keys 10 ms apart, and must arrive byte for byte.
#include "support/GnomeTerminal.h"
#include "support/PickerSession.h"

#include "DefaultCatalogue.h"
#include "TestEnvironment.h"
#include "x11/support/Xdotool.h"

#include "Search/SearchManager.h"

#include <QApplication>
#include <QSettings>
#include <QtTest>

namespace {

constexpr int kKeyGapMs = 10;
const QString kPreferredTone = QStringLiteral("Marblequill.preferredSkinTone");
const QString kMediumTone = QStringLiteral("1f3fd");
const QString kRestoring = QStringLiteral("TypeManager: Restoring original clipboard contents...");

QStringList keysOf(const QString& text) {
    QStringList keys;
    for (const QChar character : text)
        keys.append(character == QLatin1Char(' ') ? QStringLiteral("space") : QString(character));
    return keys;
}

QList<Emoji> resultsOf(const QString& query) {
    return SearchManager(DefaultCatalogue::manifest(), std::nullopt, 0,
                         DefaultCatalogue::popularity())
        .search(query);
}

} // namespace

class TestGnomeTerminal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (!GnomeTerminal::isInstalled())
            QSKIP("GNOME Terminal is not installed (apt-get install --no-install-recommends "
                  "gnome-terminal dbus-x11)");
        terminal = std::make_unique<GnomeTerminal>();
        QVERIFY(terminal->isRunning());
        session = std::make_unique<PickerSession>(DefaultCatalogue::directory());
        // The person with the laptop is typed with the medium skin tone.
        QSettings(session->app().home() + QStringLiteral("/.config/Marblequill/Marblequill.conf"),
                  QSettings::IniFormat)
            .setValue(kPreferredTone, kMediumTone);
        QVERIFY(session->launch());
    }
    void cleanupTestCase() {
        session.reset();
        terminal.reset();
    }

    void eachChoiceArrivesExactly_data() {
        QTest::addColumn<QString>("query");
        // What the search ranks first, and what is typed with the medium tone preferred.
        QTest::addColumn<QString>("firstResult");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byClick");
        const struct {
            const char* name;
            QString query;
            QString firstResult;
            QString typed;
        } choices[] = {
            {"grinning face", QStringLiteral("grinning face"), QStringLiteral("😀"),
             QStringLiteral("😀")},
            // Person, tone, joiner, laptop.
            {"technologist, medium tone", QStringLiteral("technologist"),
             QStringLiteral("🧑‍💻"), QStringLiteral("🧑🏽‍💻")},
            // Two regional indicators.
            {"flag", QStringLiteral("france"), QStringLiteral("🇫🇷"), QStringLiteral("🇫🇷")},
            // The heart and its emoji presentation selector.
            {"red heart", QStringLiteral("red heart"), QStringLiteral("❤️"),
             QStringLiteral("❤️")},
        };
        for (const auto& choice : choices) {
            for (const bool byClick : {false, true})
                QTest::addRow("%s, %s", choice.name, byClick ? "click" : "Return")
                    << choice.query << choice.firstResult << choice.typed << byClick;
        }
    }

    void eachChoiceArrivesExactly() {
        QFETCH(QString, query);
        QFETCH(QString, firstResult);
        QFETCH(QString, typed);
        QFETCH(bool, byClick);
        const QList<Emoji> results = resultsOf(query);
        QVERIFY(!results.isEmpty());
        QCOMPARE(results.first().character, firstResult);
        QVERIFY(terminal->openWindow());
        QVERIFY(session->showPanel());
        const qsizetype since = session->printedSoFar();

        if (byClick) {
            QVERIFY(Xdotool::key(keysOf(query), kKeyGapMs));
            const QList<int> shown{int(results.size())};
            QVERIFY(session->waitForGrid("results", shown));
            QVERIFY(session->panel().click(PanelLayout(shown).item(0, 0).center()));
        } else {
            QVERIFY(Xdotool::key(keysOf(query) << QStringLiteral("Return"), kKeyGapMs));
        }
        QVERIFY(session->panel().waitUntilHidden());

        QCOMPARE(QString::fromUtf8(terminal->received(typed.toUtf8())), typed);
        // Typed, as the log says, only once the terminal itself has read the emoji.
        QVERIFY(session->waitForLineAfter(since, kRestoring));
        const QStringList printed = session->app().lines().mid(since);
        QCOMPARE(printed.filter(QStringLiteral("TypeManager: Typed '%1'").arg(typed)).size(), 1);
    }

private:
    std::unique_ptr<GnomeTerminal> terminal;
    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestGnomeTerminal)
#include "tst_GnomeTerminal.moc"

// The picker over the default catalogue in the user's language, typed into as fast as people
// type (10 ms between keys, Return at once): Return types what the ranking table says users
// mean, in English and in German; and a data service that takes connections but never answers
// never keeps the grid, or the German names, waiting.
#include "support/PickerSession.h"

#include "DefaultCatalogue.h"
#include "TestEnvironment.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr int kKeyGapMs = 10;
const QString kIndexBuilt = QStringLiteral("[SearchManager] Index built: ");
const QString kTable = QStringLiteral(MQ_FIXTURES_DIR "/ranking/default-catalogue-queries.tsv");

bool typeQuicklyThenReturn(const QString& text) {
    QStringList keys;
    for (const QChar character : text)
        keys.append(character == QLatin1Char(' ') ? QStringLiteral("space") : QString(character));
    return Xdotool::key(keys + QStringList{QStringLiteral("Return")}, kKeyGapMs);
}

// The emoji the table says comes first for `query` in `language` (empty for English).
QString tablesFirstResult(const QString& query, const QString& language) {
    QFile table(kTable);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!table.atEnd()) {
        const QStringList columns = QString::fromUtf8(table.readLine()).chopped(1).split(u'\t');
        if (columns.size() >= 2 && columns[0] == query && columns.value(4) == language)
            for (const Emoji& emoji : DefaultCatalogue::manifest().allEmojis())
                if (emoji.name == columns[1])
                    return emoji.character;
    }
    return {};
}

// The picker alone runs in `language`: the machine may lack that locale, and zenity would then
// print what it receives as "?".
void speak(AppProcess& picker, const QString& language) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    picker.setLauncher({QStringLiteral("env"), QStringLiteral("LANG=") + language}, environment);
}

// Accepts every connection and never says a word.
class SilentService : public QObject {
public:
    bool listen() {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                socket->setParent(this);
        });
        return server.listen(QHostAddress::LocalHost);
    }
    QUrl baseUrl() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    }

private:
    QTcpServer server;
};

void ageFile(const QString& path, int days) {
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addDays(-days),
                         QFileDevice::FileModificationTime);
}

} // namespace

class TestSearchInTheUsersLanguage : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { session.reset(); }

    void returnTypesWhatTheTableSaysComesFirst_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("query");
        for (const char* query : {"joy", "cat", "100", "thumbs up", "pizzq"})
            QTest::newRow(query) << ""
                                 << "" << query;
        for (const char* query : {"katze", "feuer", "herz", "hund"})
            QTest::newRow(qPrintable(QStringLiteral("de:") + query)) << "de_DE.UTF-8"
                                                                     << "de" << query;
    }

    void returnTypesWhatTheTableSaysComesFirst() {
        QFETCH(QString, language);
        QFETCH(QString, translation);
        QFETCH(QString, query);
        const QString expected = tablesFirstResult(query, translation);
        QVERIFY(!expected.isEmpty());
        QVERIFY(launchInTheLanguage(language.isEmpty() ? QStringLiteral("C.UTF-8") : language,
                                    !translation.isEmpty()));
        QVERIFY(session->showPanelOverNewTarget());
        const qsizetype since = session->printedSoFar();
        QVERIFY(typeQuicklyThenReturn(query));
        QVERIFY(session->panel().waitUntilHidden());
        const std::optional<QString> typed = session->typedIntoTarget(since);
        QVERIFY2(typed == expected,
                 qPrintable(typed.value_or(QStringLiteral("nothing")) + " for " + expected));
    }

    // Names cached a day ago and a service that hangs: the grid and the German search are there
    // within a second all the same, while every request waits.
    void aSilentServiceNeverDelaysTheGridOrTheLanguage() {
        QVERIFY(launchInTheLanguage(QStringLiteral("de_DE.UTF-8"), true));
        const QString cache = session->app().cacheDirectory();
        for (const QString& file :
             {QStringLiteral("/languages.json"), QStringLiteral("/popularity.json"),
              QStringLiteral("/locales/de.json")}) {
            QVERIFY2(QFile::exists(cache + file), qPrintable(file));
            ageFile(cache + file, 2);
        }
        SilentService silent;
        QVERIFY(silent.listen());
        session->app().setBaseUrl(silent.baseUrl());
        QVERIFY(session->relaunch());
        const QString indexed = session->app().waitForLineStartingWith(kIndexBuilt);
        const double shownAfterMs = session->app().millisecondsUntil(indexed);
        QVERIFY2(shownAfterMs >= 0 && shownAfterMs < 1000,
                 qPrintable(QString::number(shownAfterMs)));

        QVERIFY(session->showPanelOverNewTarget());
        const qsizetype since = session->printedSoFar();
        QVERIFY(typeQuicklyThenReturn(QStringLiteral("katze")));
        QVERIFY(session->panel().waitUntilHidden());
        QCOMPARE(session->typedIntoTarget(since),
                 std::optional(tablesFirstResult(QStringLiteral("katze"), QStringLiteral("de"))));
    }

private:
    // Started, once the popularity order and, in a translation, the names have arrived and the
    // search has been built again with each.
    bool launchInTheLanguage(const QString& language, bool translated) {
        session = std::make_unique<PickerSession>(DefaultCatalogue::directory());
        speak(session->app(), language);
        if (!session->launch())
            return false;
        const qsizetype builds = translated ? 3 : 2;
        QDeadlineTimer deadline(10000);
        while (session->app().lines().filter(kIndexBuilt).size() < builds) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestSearchInTheUsersLanguage)
#include "tst_SearchInTheUsersLanguage.moc"

// What users expect of the ranking over the default catalogue, query by query: the table in
// tests/fixtures/ranking says which emoji should come first and which belong in the first row.
#include "DefaultCatalogue.h"
#include "TestEnvironment.h"

#include "Search/SearchManager.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <map>
#include <memory>

namespace {

constexpr int kFirstRowCells = 7;
const QString kTable = QStringLiteral(MQ_FIXTURES_DIR "/ranking/default-catalogue-queries.tsv");

QStringList namesOf(const QList<Emoji>& emojis) {
    QStringList names;
    for (const Emoji& emoji : emojis)
        names.append(emoji.name);
    return names;
}

} // namespace

class TestDefaultCatalogueRanking : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const Manifest& manifest = DefaultCatalogue::manifest();
        for (const Emoji& emoji : manifest.allEmojis())
            catalogueNames.insert(emoji.name);
        managers.insert(QString(), std::make_shared<SearchManager>(manifest, std::nullopt, 0,
                                                                   DefaultCatalogue::popularity()));
    }

    void userExpectations_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("inFirstRow");
        QTest::addColumn<bool>("knownMiss");
        QTest::addColumn<QString>("language");
        QFile table(kTable);
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        while (!table.atEnd()) {
            const QString line = QString::fromUtf8(table.readLine()).chopped(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList columns = line.split(QLatin1Char('\t'));
            QVERIFY2(columns.size() >= 2, qPrintable(line));
            const QString row = columns.value(2);
            const QString language = columns.value(4);
            const QString name = language.isEmpty() ? columns[0] : language + u':' + columns[0];
            QTest::newRow(qPrintable(name))
                << columns[0] << columns[1]
                << (row.isEmpty() ? QStringList() : row.split(QStringLiteral("; ")))
                << (columns.value(3) == QLatin1String("miss")) << language;
        }
    }

    void userExpectations() {
        QFETCH(QString, query);
        QFETCH(QString, first);
        QFETCH(QStringList, inFirstRow);
        QFETCH(bool, knownMiss);
        QFETCH(QString, language);
        // A name the catalogue no longer has would make the row meaningless.
        const QStringList expected = QStringList{first} + inFirstRow;
        for (const QString& name : expected)
            QVERIFY2(catalogueNames.contains(name), qPrintable(name));

        const QStringList firstRow =
            namesOf(managerFor(language).search(query)).mid(0, kFirstRowCells);
        figures[language].count(firstRow, first);
        bool met = !firstRow.isEmpty() && firstRow.front() == first;
        for (const QString& name : inFirstRow)
            met = met && firstRow.contains(name);
        const QByteArray shown = "first row: " + firstRow.join(QStringLiteral(", ")).toUtf8();
        if (knownMiss)
            QEXPECT_FAIL("", ("not met yet; " + shown).constData(), Continue);
        QVERIFY2(met, shown.constData());
    }

    // How often the emoji meant comes first (Return types it) and within the first row, per
    // language: the figures the ranking is judged by.
    void cleanupTestCase() {
        for (const auto& [language, counted] : figures)
            qInfo().noquote() << QStringLiteral("%1: first %2 of %3 (%4%), first row %5 (%6%)")
                                     .arg(language.isEmpty() ? QStringLiteral("en") : language)
                                     .arg(counted.first)
                                     .arg(counted.queries)
                                     .arg(counted.percent(counted.first))
                                     .arg(counted.inFirstRow)
                                     .arg(counted.percent(counted.inFirstRow));
    }

private:
    struct Figures {
        int queries = 0;
        int first = 0;
        int inFirstRow = 0;

        void count(const QStringList& firstRow, const QString& meant) {
            ++queries;
            first += !firstRow.isEmpty() && firstRow.front() == meant;
            inFirstRow += firstRow.contains(meant);
        }
        int percent(int part) const { return qRound(100.0 * part / queries); }
    };

    // One search per language, the translation's words beside the manifest's.
    SearchManager& managerFor(const QString& language) {
        if (!managers.contains(language))
            managers.insert(language,
                            std::make_shared<SearchManager>(DefaultCatalogue::manifest(),
                                                            DefaultCatalogue::translation(language),
                                                            0, DefaultCatalogue::popularity()));
        return *managers.value(language);
    }

    QSet<QString> catalogueNames;
    QHash<QString, std::shared_ptr<SearchManager>> managers;
    // Sorted by language, so that the figures print in one order.
    std::map<QString, Figures> figures;
};

MQ_TEST_GUILESS_MAIN(TestDefaultCatalogueRanking)
#include "tst_DefaultCatalogueRanking.moc"

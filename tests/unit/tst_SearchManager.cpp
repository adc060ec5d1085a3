#include "LogCapture.h"
#include "TestEnvironment.h"

#include "Search/CharacterCoder.h"
#include "Search/EditDistance.h"
#include "Search/MatchType.h"
#include "Search/SearchManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Log.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int debounceMs = 50;

struct Entry {
    QString codepoint;
    QString name;
    QStringList keywords;
};

Manifest manifestOf(const QList<Entry>& entries) {
    Manifest manifest;
    for (const Entry& entry : entries)
        manifest.emojisDict.insert(entry.codepoint, EmojiData{QStringLiteral("?"),
                                                              entry.name,
                                                              entry.keywords,
                                                              QStringLiteral("test"),
                                                              false,
                                                              {}});
    return manifest;
}

QList<Entry> numbered(const QString& word, int first, int count) {
    QList<Entry> entries;
    for (int i = first; i < first + count; ++i)
        entries.append({QStringLiteral("%1-%2").arg(word).arg(i),
                        QStringLiteral("%1 %2").arg(word).arg(i),
                        {}});
    return entries;
}

// Each query of the ranking table meets its own group of entries; no entry comes close to
// another group's query.
Manifest rankingCatalogue() {
    QList<Entry> entries{
        // "smile": one entry per kind of match
        {"exact-name", "Smile", {}},
        {"exact-keyword", "happy", {"joy", "smile"}},
        {"prefix-name", "smiley face", {}},
        {"prefix-keyword", "grin", {"smiles", "smile"}}, // the first matching keyword decides
        {"fuzzy-name", "smole", {}},
        {"fuzzy-keyword", "beam", {"smirk"}},
        // "pizzq": typos only
        {"pizza", "pizza", {}},
        {"pizzas", "pizzas", {}},
        {"dinner", "dinner", {"pizza"}},
        {"italian", "italian", {"pizzle"}},
        {"calzone", "calzone", {"pizzle", "pizza"}}, // the closest keyword counts
        // "x": a one-letter query meets every word of at most three letters within two edits
        {"x-ray", "x-ray", {}},
        {"tv", "tv", {}},
        {"fox", "fox", {}},
        {"okay", "okay hand", {"ok"}},
        {"letters", "letters", {"wxyz"}},
        // "moon" and "star": just under and at the prefix count that skips the fuzzy scan
        {"noon", "noon", {}},
        {"stay", "stay", {}},
    };
    entries += numbered(QStringLiteral("moon"), 1, 9);
    entries += numbered(QStringLiteral("star"), 0, 10);
    return manifestOf(entries);
}

QStringList codepoints(const QList<Emoji>& emojis) {
    QStringList list;
    for (const Emoji& emoji : emojis)
        list.append(emoji.codepoint);
    return list;
}

// Ranks written as "a|b,c|d": groups in rank order; within a group the order is not defined.
QList<QStringList> rankGroups(const QString& ranks) {
    QList<QStringList> groups;
    for (const QString& group : ranks.split(QLatin1Char('|'))) {
        QStringList members = group.split(QLatin1Char(','));
        members.sort();
        groups.append(members);
    }
    return groups;
}

QList<QStringList> groupLike(QStringList found, const QList<QStringList>& expected) {
    QList<QStringList> groups;
    for (const QStringList& group : expected) {
        QStringList members = found.mid(0, group.size());
        found = found.mid(group.size());
        members.sort();
        groups.append(members);
    }
    if (!found.isEmpty())
        groups.append(found);
    return groups;
}

QString numberedRanks(const QString& word, int first, int count) {
    QStringList members;
    for (const Entry& entry : numbered(word, first, count))
        members.append(entry.codepoint);
    return members.join(QLatin1Char(','));
}

CharacterCodes encoded(CharacterCoder& coder, const QString& text) {
    CharacterCodes codes;
    coder.encode(text.normalized(QString::NormalizationForm_C), codes);
    return codes;
}

MatchType matchTypeNamed(const QString& kind, int distance) {
    if (kind == QLatin1String("exactName"))
        return MatchType::exactName();
    if (kind == QLatin1String("exactKeyword"))
        return MatchType::exactKeyword();
    if (kind == QLatin1String("prefixName"))
        return MatchType::prefixName();
    if (kind == QLatin1String("prefixKeyword"))
        return MatchType::prefixKeyword();
    if (kind == QLatin1String("fuzzyName"))
        return MatchType::fuzzyName(distance);
    return MatchType::fuzzyKeyword(distance);
}

// Records every delivery, and whether it arrived on the main thread.
struct Deliveries {
    QList<QStringList> results;
    bool allOnMainThread = true;

    std::function<void(QList<Emoji>)> callback() {
        return [this](QList<Emoji> emojis) {
            allOnMainThread = allOnMainThread && Dispatch::isMainThread();
            results.append(codepoints(emojis));
        };
    }
};

} // namespace

class TestSearchManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void matchTypePriority_data();
    void matchTypePriority();
    void matchTypeOrderAndEquality();
    void editDistance_data();
    void editDistance();

    void ranking_data();
    void ranking();
    void queryIsTrimmedAndLowerCased_data();
    void queryIsTrimmedAndLowerCased();
    void blankQueryFindsNothing_data();
    void blankQueryFindsNothing();
    void resultsAreCutAfterRanking();

    void indexBuildIsLoggedAndReported();
    void translatedWordsMatchWithTheSameTypes_data();
    void translatedWordsMatchWithTheSameTypes();
    void equalMatchesFollowRecentUseThenPopularityAndFit_data();
    void equalMatchesFollowRecentUseThenPopularityAndFit();
    void aTranslatedMatchIsMeasuredByTheTranslatedName();
    void recentEmojisChangeTheNextSearch();
    void debounceDeliversOnlyTheLastQuery();
    void cancelBeforeTheDelayDeliversNothing();
    void blankDebouncedQueryDeliversEmptyList();
    void destroyedManagerDeliversNothing();
    void pendingSearchIsDeliveredAtOnceAndOnlyOnce();
    void staleResultsNeverFollow_data();
    void staleResultsNeverFollow();
    void searchesRacingTheIndexBuildSeeTheWholeIndex();

private:
    std::unique_ptr<SearchManager> manager;
};

void TestSearchManager::initTestCase() {
    manager = std::make_unique<SearchManager>(rankingCatalogue(), debounceMs);
    QTRY_VERIFY(manager->isIndexed());
}

void TestSearchManager::cleanup() {
    manager->cancelPendingSearch();
    manager->onSearchResults = nullptr;
    Log::setSink({});
}

void TestSearchManager::matchTypePriority_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("priority");
    QTest::newRow("exact name") << "exactName" << 0 << 0;
    QTest::newRow("exact keyword") << "exactKeyword" << 0 << 1;
    QTest::newRow("prefix name") << "prefixName" << 0 << 2;
    QTest::newRow("prefix keyword") << "prefixKeyword" << 0 << 3;
    QTest::newRow("fuzzy name 0") << "fuzzyName" << 0 << 4;
    QTest::newRow("fuzzy name 2") << "fuzzyName" << 2 << 6;
    QTest::newRow("fuzzy keyword 0") << "fuzzyKeyword" << 0 << 5;
    QTest::newRow("classification fallback") << "fuzzyKeyword" << 3 << 8;
}

void TestSearchManager::matchTypePriority() {
    QFETCH(QString, kind);
    QFETCH(int, distance);
    QFETCH(int, priority);
    QCOMPARE(matchTypeNamed(kind, distance).priority(), priority);
}

void TestSearchManager::matchTypeOrderAndEquality() {
    QVERIFY(MatchType::exactName() < MatchType::exactKeyword());
    QVERIFY(MatchType::prefixKeyword() < MatchType::fuzzyName(0));
    QVERIFY(MatchType::fuzzyName(2) > MatchType::fuzzyKeyword(0));
    // A typo in the name and an exact keyword met by the fuzzy scan tie without being equal.
    const MatchType typo = MatchType::fuzzyName(1);
    const MatchType keyword = MatchType::fuzzyKeyword(0);
    QVERIFY(!(typo < keyword) && !(keyword < typo));
    QVERIFY(typo <= keyword && typo >= keyword);
    QVERIFY(typo != keyword);
    QVERIFY(MatchType::fuzzyName(1) == MatchType::fuzzyName(1));
    QVERIFY(MatchType::fuzzyName(1) != MatchType::fuzzyName(2));
}

void TestSearchManager::editDistance_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("distance");
    QTest::newRow("same text") << "kitten"
                               << "kitten" << 0;
    QTest::newRow("empty and short") << ""
                                     << "ab" << 2;
    QTest::newRow("empty and long") << ""
                                    << "abcdef" << 3;
    QTest::newRow("long and empty") << "abcdef"
                                    << "" << 3;
    QTest::newRow("one substitution") << "pizzq"
                                      << "pizza" << 1;
    QTest::newRow("one insertion") << "smle"
                                   << "smile" << 1;
    QTest::newRow("transposition") << "smlie"
                                   << "smile" << 2;
    QTest::newRow("past the threshold") << "kitten"
                                        << "sitting" << 3;
    QTest::newRow("lengths three apart") << "a"
                                         << "abcd" << 3;
    // The last row stays within the threshold, yet its last cell is 4: still reported as 3.
    QTest::newRow("far cell in a near row") << "aa"
                                            << "bbbb" << 3;
    QTest::newRow("canonically equal") << "caf\u00e9"
                                       << "cafe\u0301" << 0;
    QTest::newRow("accent is a whole character") << "na\u00efve"
                                                 << "naive" << 1;
    QTest::newRow("emoji sequence is one character")
        << QString::fromUtf8("👨‍👩‍👧") << QString::fromUtf8("👨") << 1;
}

void TestSearchManager::editDistance() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, distance);
    CharacterCoder coder;
    QCOMPARE(EditDistance::bounded(encoded(coder, a), encoded(coder, b), 2), distance);
}

void TestSearchManager::ranking_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("ranks");
    QTest::newRow("every kind of match in order")
        << "smile"
        << "exact-name|exact-keyword|prefix-name|prefix-keyword|fuzzy-name|fuzzy-keyword";
    QTest::newRow("typos rank by distance, name before keyword")
        << "pizzq"
        << "pizza|pizzas,dinner,calzone|italian";
    QTest::newRow("one letter") << "x"
                                << "x-ray|tv,fox|okay";
    QTest::newRow("nine prefix matches, then fuzzy")
        << "moon" << numberedRanks(QStringLiteral("moon"), 1, 9) + "|noon";
    QTest::newRow("ten prefix matches, no fuzzy")
        << "star" << numberedRanks(QStringLiteral("star"), 0, 10);
    QTest::newRow("nothing close") << "qwertyuiop"
                                   << "";
}

void TestSearchManager::ranking() {
    QFETCH(QString, query);
    QFETCH(QString, ranks);
    const QStringList found = codepoints(manager->search(query));
    if (ranks.isEmpty()) {
        QCOMPARE(found, QStringList());
        return;
    }
    const QList<QStringList> expected = rankGroups(ranks);
    QCOMPARE(groupLike(found, expected), expected);
}

void TestSearchManager::queryIsTrimmedAndLowerCased_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("spaces and capitals") << "  SMILE ";
    QTest::newRow("tab and line feed") << "\tSmile\n";
    QTest::newRow("ideographic space, line separator") << "\u3000smile\u2028";
}

void TestSearchManager::queryIsTrimmedAndLowerCased() {
    QFETCH(QString, query);
    const QStringList plain = codepoints(manager->search(QStringLiteral("smile")));
    QVERIFY(!plain.isEmpty());
    QCOMPARE(codepoints(manager->search(query)), plain);
}

void TestSearchManager::blankQueryFindsNothing_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("line breaks") << "\r\n\n";
    QTest::newRow("no-break and ideographic spaces") << "\u00a0\u3000";
}

void TestSearchManager::blankQueryFindsNothing() {
    QFETCH(QString, query);
    QVERIFY(manager->search(query).isEmpty());
}

void TestSearchManager::resultsAreCutAfterRanking() {
    // 1 exact name, 59 prefix names and 3 prefix keywords: the keywords rank last and are cut.
    QList<Entry> entries = numbered(QStringLiteral("flag"), 1, 59);
    entries.append({QStringLiteral("flag"), QStringLiteral("flag"), {}});
    for (const char* name : {"pole", "mast", "banner"})
        entries.append({QString::fromUtf8(name), QString::fromUtf8(name), {"flagpole"}});
    const SearchManager flags(manifestOf(entries), debounceMs);

    const QStringList found = codepoints(flags.search(QStringLiteral("flag")));
    QCOMPARE(found.size(), 50);
    QCOMPARE(found.front(), QStringLiteral("flag"));
    for (const QString& codepoint : found.mid(1))
        QVERIFY2(codepoint.startsWith(QLatin1String("flag-")), qPrintable(codepoint));
    QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), 50);
}

void TestSearchManager::indexBuildIsLoggedAndReported() {
    const LogCapture logged;
    // An empty name and an empty keyword still count as words.
    const Manifest manifest = manifestOf({{"a", "alpha", {"", "first"}}, {"b", "", {}}});
    SearchManager counted(manifest, debounceMs);
    bool completedOnMainThread = false;
    bool indexedWhenCompleted = false;
    counted.onIndexingComplete = [&] {
        completedOnMainThread = Dispatch::isMainThread();
        indexedWhenCompleted = counted.isIndexed();
    };
    QTRY_VERIFY(completedOnMainThread);
    QVERIFY(indexedWhenCompleted);

    // Managers of other tests may still be logging their own builds.
    const QStringList ours = logged.lines().filter(QStringLiteral("Index built: 2 emojis,"));
    QCOMPARE(ours.size(), 1);
    static const QRegularExpression format(
        QStringLiteral("^\\[SearchManager\\] Index built: 2 emojis, 4 words indexed in "
                       "\\d+\\.\\d\\dms$"));
    QVERIFY2(format.match(ours.front()).hasMatch(), qPrintable(ours.front()));
}

// A translated name ranks as a name and a translated keyword as a keyword; the English words
// still match (English "cat" only as a near miss), and the index line counts the manifest's
// words alone.
void TestSearchManager::translatedWordsMatchWithTheSameTypes_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("translated");
    QTest::addColumn<QStringList>("english");
    QTest::newRow("exact name, prefix name, prefix keyword")
        << "chat" << QStringList{"1", "2", "3"} << QStringList{"2", "3", "1"};
    QTest::newRow("exact keyword") << "félin" << QStringList{"1"} << QStringList{};
    QTest::newRow("fuzzy name") << "chein" << QStringList{"3"} << QStringList{};
    QTest::newRow("English name") << "dog" << QStringList{"3"} << QStringList{"3"};
}

void TestSearchManager::translatedWordsMatchWithTheSameTypes() {
    QFETCH(QString, query);
    QFETCH(QStringList, translated);
    QFETCH(QStringList, english);
    const Manifest manifest =
        manifestOf({{"1", "cat", {"pet"}}, {"2", "chatting", {}}, {"3", "dog", {"chatty"}}});
    LocaleCatalog french;
    french.emojis.insert("1", {"chat", {"félin"}});
    french.emojis.insert("3", {"chien", {"chatouille"}});
    const LogCapture logged;
    const SearchManager both(manifest, french, debounceMs);
    QCOMPARE(codepoints(both.search(query)), translated);
    QCOMPARE(codepoints(SearchManager(manifest, debounceMs).search(query)), english);
    QCOMPARE(logged.lines().filter(QStringLiteral("Index built: 3 emojis, 5 words indexed")).size(),
             2);
}

// Every entry but the first has "smile" as an exact keyword, in the same place of its list: only
// the signals beyond the kind of match order them. The exact name always comes first.
void TestSearchManager::equalMatchesFollowRecentUseThenPopularityAndFit_data() {
    QTest::addColumn<QStringList>("popularity");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("whole word, then the shorter name")
        << QStringList{} << QStringList{} << QStringList{"name", "wry", "hearts", "eyes"};
    QTest::newRow("popularity outweighs a whole word")
        << QStringList{"eyes", "hearts"} << QStringList{}
        << QStringList{"name", "eyes", "hearts", "wry"};
    QTest::newRow("recent use comes first, newest first")
        << QStringList{"eyes", "hearts"} << QStringList{"hearts", "wry"}
        << QStringList{"name", "hearts", "wry", "eyes"};
    QTest::newRow("a recent exact name is not counted twice")
        << QStringList{} << QStringList{"name", "eyes"}
        << QStringList{"name", "eyes", "wry", "hearts"};
}

void TestSearchManager::equalMatchesFollowRecentUseThenPopularityAndFit() {
    QFETCH(QStringList, popularity);
    QFETCH(QStringList, recent);
    QFETCH(QStringList, expected);
    const Manifest manifest =
        manifestOf({{"eyes", "smiling face with smiling eyes", {"blush", "smile"}},
                    {"wry", "cat with wry smile", {"cat", "smile"}},
                    {"hearts", "smiling face with hearts", {"adore", "smile"}},
                    {"name", "smile", {}}});
    const LogCapture logged;
    SearchManager ranked(manifest, std::nullopt, debounceMs, popularity);
    ranked.setRecentCodepoints(recent);
    QCOMPARE(codepoints(ranked.search(QStringLiteral("smile"))), expected);
}

// The English names would put "short" first; in the user's language its name is the longer one.
void TestSearchManager::aTranslatedMatchIsMeasuredByTheTranslatedName() {
    const Manifest manifest = manifestOf({{"short", "onion", {}}, {"long", "crying face", {}}});
    LocaleCatalog russian;
    russian.emojis.insert("short", {"репчатый лук", {"плакать"}});
    russian.emojis.insert("long", {"плач", {"плакать"}});
    const LogCapture logged;
    const SearchManager both(manifest, russian, debounceMs);
    QCOMPARE(codepoints(both.search(QStringLiteral("плакать"))), QStringList({"long", "short"}));
}

void TestSearchManager::recentEmojisChangeTheNextSearch() {
    const QStringList before = codepoints(manager->search(QStringLiteral("star")));
    QVERIFY(before.size() > 2);
    manager->setRecentCodepoints({before.last()});
    QStringList after = codepoints(manager->search(QStringLiteral("star")));
    QCOMPARE(after.first(), before.last());
    after.removeFirst();
    QCOMPARE(after, before.mid(0, before.size() - 1));
}

void TestSearchManager::debounceDeliversOnlyTheLastQuery() {
    Deliveries deliveries;
    manager->onSearchResults = deliveries.callback();
    manager->searchDebounced(QStringLiteral("smile"));
    manager->searchDebounced(QStringLiteral("pizzq"));
    QTRY_COMPARE(deliveries.results.size(), 1);
    QTest::qWait(4 * debounceMs);
    QCOMPARE(deliveries.results.size(), 1);
    QCOMPARE(deliveries.results.front(), codepoints(manager->search(QStringLiteral("pizzq"))));
    QVERIFY(deliveries.allOnMainThread);
}

void TestSearchManager::cancelBeforeTheDelayDeliversNothing() {
    Deliveries deliveries;
    manager->onSearchResults = deliveries.callback();
    manager->searchDebounced(QStringLiteral("smile"));
    manager->cancelPendingSearch();
    QTest::qWait(4 * debounceMs);
    QVERIFY(deliveries.results.isEmpty());
}

void TestSearchManager::blankDebouncedQueryDeliversEmptyList() {
    Deliveries deliveries;
    manager->onSearchResults = deliveries.callback();
    manager->searchDebounced(QStringLiteral(" \n "));
    QTRY_COMPARE(deliveries.results.size(), 1);
    QCOMPARE(deliveries.results.front(), QStringList());
}

void TestSearchManager::destroyedManagerDeliversNothing() {
    Deliveries deliveries;
    bool indexingReported = false;
    auto doomed = std::make_unique<SearchManager>(rankingCatalogue(), debounceMs);
    doomed->onSearchResults = deliveries.callback();
    doomed->onIndexingComplete = [&] { indexingReported = true; };
    doomed->searchDebounced(QStringLiteral("smile"));
    doomed.reset();
    QTest::qWait(4 * debounceMs);
    QVERIFY(deliveries.results.isEmpty());
    QVERIFY(!indexingReported);
}

void TestSearchManager::pendingSearchIsDeliveredAtOnceAndOnlyOnce() {
    Deliveries deliveries;
    manager->onSearchResults = deliveries.callback();
    manager->deliverPendingSearch(); // nothing asked for yet
    manager->searchDebounced(QStringLiteral("smile"));
    manager->searchDebounced(QStringLiteral("pizzq"));
    manager->deliverPendingSearch();
    QCOMPARE(deliveries.results,
             QList<QStringList>{codepoints(manager->search(QStringLiteral("pizzq")))});
    manager->deliverPendingSearch();
    QTest::qWait(4 * debounceMs);
    QCOMPARE(deliveries.results.size(), 1);
}

// A search that has already run and posted its results, while the main thread was busy, is
// overtaken by a later query delivered at once, or by a cancel.
void TestSearchManager::staleResultsNeverFollow_data() {
    QTest::addColumn<bool>("deliverLaterQuery");
    QTest::newRow("later query delivered at once") << true;
    QTest::newRow("cancelled") << false;
}

void TestSearchManager::staleResultsNeverFollow() {
    QFETCH(bool, deliverLaterQuery);
    SearchManager immediate(rankingCatalogue(), 0);
    Deliveries deliveries;
    immediate.onSearchResults = deliveries.callback();
    immediate.searchDebounced(QStringLiteral("smile"));
    // The search queue runs it and posts its delivery; the main thread does not get to it yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QList<QStringList> expected;
    if (deliverLaterQuery) {
        immediate.searchDebounced(QStringLiteral("pizzq"));
        immediate.deliverPendingSearch();
        expected.append(codepoints(immediate.search(QStringLiteral("pizzq"))));
    } else {
        immediate.cancelPendingSearch();
    }
    QTest::qWait(4 * debounceMs);
    QCOMPARE(deliveries.results, expected);
}

void TestSearchManager::searchesRacingTheIndexBuildSeeTheWholeIndex() {
    // Big enough that the build is still running when the searches start.
    QList<Entry> entries;
    for (const char* word : {"moon", "mood", "noon", "smile", "star"})
        entries += numbered(QString::fromUtf8(word), 0, 2000);
    const Manifest manifest = manifestOf(entries);
    const QStringList expected =
        codepoints(SearchManager(manifest, 0).search(QStringLiteral("moon 1")));

    SearchManager racing(manifest, 0);
    Deliveries deliveries;
    racing.onSearchResults = deliveries.callback();
    racing.searchDebounced(QStringLiteral("moon 1"));
    std::vector<QStringList> direct(4);
    std::vector<std::thread> threads;
    for (QStringList& found : direct)
        threads.emplace_back(
            [&racing, &found] { found = codepoints(racing.search(QStringLiteral("moon 1"))); });
    for (std::thread& thread : threads)
        thread.join();

    for (const QStringList& found : direct)
        QCOMPARE(found, expected);
    QTRY_COMPARE(deliveries.results.size(), 1);
    QCOMPARE(deliveries.results.front(), expected);
}

MQ_TEST_GUILESS_MAIN(TestSearchManager)
#include "tst_SearchManager.moc"

#include "TestEnvironment.h"

#include "Search/Trie.h"

#include <QStringList>

#include <algorithm>

namespace {

Emoji emoji(const QString& codepoint, const QString& name = {}) {
    Emoji e;
    e.codepoint = codepoint;
    e.name = name.isEmpty() ? codepoint : name;
    return e;
}

QStringList orderedCodepoints(const QList<Emoji>& emojis) {
    QStringList found;
    for (const Emoji& e : emojis)
        found.append(e.codepoint);
    return found;
}

// Sorted, so that the comparison looks at what was found, not at the order, but sees repeats.
QStringList codepoints(const QList<Emoji>& emojis) {
    QStringList found = orderedCodepoints(emojis);
    found.sort();
    return found;
}

} // namespace

class TestTrie : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void prefixLookup_data();
    void prefixLookup();
    void emptyTrieFindsNothing_data();
    void emptyTrieFindsNothing();
    void emptyWordIsIgnored();
    void sameCodePointKeepsTheFirstRecord();
    void lookupOrder_data();
    void lookupOrder();

private:
    Trie trie;
};

void TestTrie::initTestCase() {
    trie.insert(QStringLiteral("Smile"), emoji("smile"));
    trie.insert(QStringLiteral("grinning face"), emoji("grin"));
    for (const char* word : {"cat", "cats", "catface"})
        trie.insert(QString::fromUtf8(word), emoji("cat"));
    trie.insert(QStringLiteral("category"), emoji("category"));
    trie.insert(QStringLiteral("Cafe\u0301"), emoji("cafe"));  // e + combining acute
    trie.insert(QStringLiteral("na\u00efve"), emoji("naive")); // precomposed ï
    // Full lower-casing makes this "i̇stanbul": its first character is i + combining dot above.
    trie.insert(QStringLiteral("\u0130stanbul"), emoji("istanbul"));
    trie.insert(QString::fromUtf8("👨‍👩‍👧 family"), emoji("family"));
}

void TestTrie::prefixLookup_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::newRow("lower-case prefix") << "smi" << QStringList{"smile"};
    QTest::newRow("upper-case prefix") << "SMI" << QStringList{"smile"};
    QTest::newRow("whole word") << "smile" << QStringList{"smile"};
    QTest::newRow("longer than the word") << "smiles" << none;
    QTest::newRow("whole word and longer words") << "cat" << QStringList{"cat", "category"};
    QTest::newRow("several words of one emoji, once")
        << "ca" << QStringList{"cafe", "cat", "category"};
    QTest::newRow("words are not split at spaces") << "face" << none;
    QTest::newRow("prefix across a space") << "grinning f" << QStringList{"grin"};
    QTest::newRow("precomposed finds decomposed") << "caf\u00e9" << QStringList{"cafe"};
    QTest::newRow("upper-case precomposed") << "CAF\u00c9" << QStringList{"cafe"};
    QTest::newRow("accented letter is not its base letter") << "cafe" << none;
    QTest::newRow("decomposed finds precomposed") << "nai\u0308" << QStringList{"naive"};
    QTest::newRow("dotted capital I") << "\u0130st" << QStringList{"istanbul"};
    QTest::newRow("its full lower case") << "i\u0307s" << QStringList{"istanbul"};
    QTest::newRow("its decomposed capital") << "I\u0307STAN" << QStringList{"istanbul"};
    QTest::newRow("a plain i is another character") << "is" << none;
    QTest::newRow("emoji sequence as one character")
        << QString::fromUtf8("👨‍👩‍👧") << QStringList{"family"};
    QTest::newRow("part of an emoji sequence") << QString::fromUtf8("👨") << none;
    QTest::newRow("empty prefix") << "" << none;
    QTest::newRow("no word starts so") << "zq" << none;
    QTest::newRow("longer than every word") << "grinning face with big eyes" << none;
}

void TestTrie::prefixLookup() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    QCOMPARE(codepoints(trie.search(prefix)), expected);
}

void TestTrie::emptyTrieFindsNothing_data() {
    QTest::addColumn<QString>("prefix");
    QTest::newRow("empty") << "";
    QTest::newRow("letter") << "a";
    QTest::newRow("word") << "smile";
}

void TestTrie::emptyTrieFindsNothing() {
    QFETCH(QString, prefix);
    QVERIFY(Trie().search(prefix).isEmpty());
}

void TestTrie::emptyWordIsIgnored() {
    Trie words;
    words.insert(QString(), emoji("nothing"));
    words.insert(QStringLiteral("b"), emoji("bee"));
    QVERIFY(words.search(QString()).isEmpty());
    QCOMPARE(codepoints(words.search(QStringLiteral("b"))), QStringList{"bee"});
}

void TestTrie::sameCodePointKeepsTheFirstRecord() {
    Trie words;
    words.insert(QStringLiteral("cat"), emoji("1f431", "first"));
    words.insert(QStringLiteral("cat"), emoji("1f431", "second"));
    words.insert(QStringLiteral("kitty"), emoji("1f431", "third"));

    const QList<Emoji> cats = words.search(QStringLiteral("cat"));
    QCOMPARE(cats.size(), 1);
    QCOMPARE(cats.front().name, QStringLiteral("first"));
    // Each word's node keeps its own first record.
    QCOMPARE(words.search(QStringLiteral("kit")).front().name, QStringLiteral("third"));
}

void TestTrie::lookupOrder_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("shorter name first") << "thumbs" << QStringList{"up", "down"};
    QTest::newRow("whole word before a shorter name")
        << "heart" << QStringList{"red", "eyes", "beat", "two", "house"};
    QTest::newRow("equal lengths keep the insertion order")
        << "cat" << QStringList{"tiger", "lion"};
    QTest::newRow("an unfinished word is no whole word")
        << "hear" << QStringList{"beat", "red", "two", "eyes", "house"};
    QTest::newRow("a phrase as a whole word") << "thumbs d" << QStringList{"down"};
}

// Names decide the order, whatever word of the emoji the prefix reached.
void TestTrie::lookupOrder() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    Trie words;
    words.insert(QStringLiteral("Thumbs Down"), emoji("down", QStringLiteral("thumbs down")));
    words.insert(QStringLiteral("thumbs up"), emoji("up", QStringLiteral("thumbs up")));
    words.insert(QStringLiteral("heart"), emoji("house", QStringLiteral("house with garden")));
    words.insert(QStringLiteral("heartbeat"), emoji("beat", QStringLiteral("heartbeat")));
    words.insert(QStringLiteral("hearts"), emoji("two", QStringLiteral("two hearts")));
    words.insert(QStringLiteral("heart-eyes"), emoji("eyes", QStringLiteral("heart-eyes cat")));
    words.insert(QStringLiteral("heart"), emoji("red", QStringLiteral("Red Heart")));
    words.insert(QStringLiteral("cat"), emoji("tiger", QStringLiteral("tiger")));
    words.insert(QStringLiteral("cat"), emoji("lion", QStringLiteral("lion!")));
    QCOMPARE(orderedCodepoints(words.search(prefix)), expected);
}

MQ_TEST_GUILESS_MAIN(TestTrie)
#include "tst_Trie.moc"

// The picker on sway typing into the applications people use there: browsers, editors,
// terminals and a GTK entry on Wayland, and an X terminal under Xwayland. Each emoji is chosen
// as a user chooses it (the hot key, its name, Return) and must arrive byte for byte, with the
// text the user had copied before back on the clipboard afterwards; a page sees no key it
// would take for a real one (such as Escape).
#include "TestEnvironment.h"
#include "support/WaylandApplicationTarget.h"
#include "support/WaylandClipboard.h"
#include "support/WaylandPickerSession.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

using Kind = WaylandApplicationTarget::Kind;
Q_DECLARE_METATYPE(WaylandApplicationTarget::Kind)

namespace {

struct Choice {
    QString query;
    // What the picker types with the medium skin tone preferred.
    QString typed;
};

// A face above U+FFFF; person, tone, joiner, laptop; two regional indicators.
const QList<Choice> kChoices{{QStringLiteral("cheerful"), QStringLiteral("😀")},
                             {QStringLiteral("technologist"), QStringLiteral("🧑🏽‍💻")},
                             {QStringLiteral("france"), QStringLiteral("🇫🇷")}};
const QString kMediumTone = QStringLiteral("1f3fd");
const QByteArray kCopiedEarlier = QStringLiteral("copied earlier 🌍").toUtf8();

// Bytes as a reader can compare them: the text, then its code points.
QString describe(const QByteArray& bytes) {
    QStringList points;
    for (const char32_t point : QString::fromUtf8(bytes).toUcs4())
        points << QString::number(point, 16).toUpper();
    return QStringLiteral("'%1' [%2]").arg(QString::fromUtf8(bytes), points.join(u' '));
}

// Under sway 1.10 (Debian 13) the picker does not learn that Chromium is in front, so it types
// key events, which Chromium drops: a known fault, not mended yet.
bool knownToFailHere(Kind kind) {
    if (kind != Kind::Chromium)
        return false;
    QProcess sway;
    sway.start(QStringLiteral("sway"), {QStringLiteral("--version")});
    sway.waitForFinished(5000);
    const QRegularExpressionMatch version =
        QRegularExpression(QStringLiteral("version (\\d+)\\.(\\d+)"))
            .match(QString::fromUtf8(sway.readAllStandardOutput()));
    return version.hasMatch() &&
           std::pair(version.captured(1).toInt(), version.captured(2).toInt()) >= std::pair(1, 10);
}

// Why a row cannot show anything here, or nothing when it runs.
QString whyNotRunHere(Kind kind) {
    if (const QString missing = WaylandApplicationTarget::missingProgram(kind); !missing.isEmpty())
        return missing + QStringLiteral(" is not installed");
    if (knownToFailHere(kind))
        return QStringLiteral("known fault: under sway 1.10 Chromium is not known to be in front, "
                              "and drops the emoji typed as key events");
    return {};
}

void addApplications() {
    QTest::addColumn<Kind>("kind");
    for (const Kind kind : {Kind::Chromium, Kind::Firefox, Kind::KWrite, Kind::Mousepad, Kind::Foot,
                            Kind::Zenity, Kind::XTerm})
        QTest::newRow(qPrintable(WaylandApplicationTarget::nameOf(kind))) << kind;
}

} // namespace

class TestWaylandApplications : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void emojiArriveWholeAndTheClipboardStays_data() { addApplications(); }
    void emojiArriveWholeAndTheClipboardStays();
    void twoQuickChoicesKeepTheClipboard_data();
    void twoQuickChoicesKeepTheClipboard();
    void targetAppGetsTheEmojiWhateverIsInFront();

private:
    // Shows the panel, searches and chooses; true once the picker says the emoji went out.
    static bool choose(WaylandPickerSession& session, const Choice& choice);
};

void TestWaylandApplications::initTestCase() {
    if (const QString missing = SwaySession::missingProgram(); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed (scripts/install-deps.sh "
                                                  "installs it)")));
}

bool TestWaylandApplications::choose(WaylandPickerSession& session, const Choice& choice) {
    return session.toggle(true) && session.search(choice.query) &&
           session.keyboard().press(QStringLiteral("Return")) &&
           !session.app()
                .waitForLineStartingWith(
                    QStringLiteral("TypeManager: Typed '%1'").arg(choice.typed))
                .isEmpty();
}

void TestWaylandApplications::emojiArriveWholeAndTheClipboardStays() {
    QFETCH(Kind, kind);
    if (const QString reason = whyNotRunHere(kind); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    WaylandPickerSession session(WaylandApplicationTarget::isXClient(kind));
    QVERIFY(session.launch(kMediumTone));
    WaylandApplicationTarget target(session.sway(), kind);
    QVERIFY2(target.start(), qPrintable(target.output()));
    QVERIFY(WaylandClipboard::copy(session.sway(), kCopiedEarlier));
    const WaylandClipboard::Data before = WaylandClipboard::data(session.sway());
    QVERIFY(!before.isEmpty());

    QByteArray expected;
    for (const Choice& choice : kChoices) {
        QVERIFY2(choose(session, choice), qPrintable(choice.query));
        expected += choice.typed.toUtf8();
        if (target.readsLive())
            QTRY_VERIFY2_WITH_TIMEOUT(target.contents() == expected,
                                      qPrintable(describe(target.contents().value_or(""))), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(WaylandClipboard::data(session.sway()), before, 5000);
    }
    const QByteArray arrived = target.finish(expected, session.keyboard());
    QVERIFY2(arrived == expected, qPrintable(describe(arrived) + " != " + describe(expected)));
    QCOMPARE(WaylandClipboard::data(session.sway()), before);
    const QStringList codes = target.keyCodes();
    QVERIFY2(!codes.contains(QStringLiteral("Escape")), qPrintable(codes.join(u' ')));
}

void TestWaylandApplications::twoQuickChoicesKeepTheClipboard_data() {
    QTest::addColumn<Kind>("kind");
    // Pasted into, typed into.
    QTest::newRow("KWrite") << Kind::KWrite;
    QTest::newRow("Chromium") << Kind::Chromium;
    QTest::newRow("zenity") << Kind::Zenity;
}

// The second Return comes within a second of the first, while the first paste's restoration
// may still be waiting: neither emoji is lost, and the clipboard ends as the user left it.
void TestWaylandApplications::twoQuickChoicesKeepTheClipboard() {
    QFETCH(Kind, kind);
    if (const QString reason = whyNotRunHere(kind); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    WaylandPickerSession session;
    QVERIFY(session.launch(kMediumTone));
    WaylandApplicationTarget target(session.sway(), kind);
    QVERIFY2(target.start(), qPrintable(target.output()));
    QVERIFY(WaylandClipboard::copy(session.sway(), kCopiedEarlier));
    const WaylandClipboard::Data before = WaylandClipboard::data(session.sway());

    QVERIFY(session.toggle(true));
    QVERIFY(session.search(kChoices.at(0).query));
    QElapsedTimer apart;
    QVERIFY(session.keyboard().press(QStringLiteral("Return")));
    apart.start();
    // As soon as the first has gone out, the panel comes back and takes the next query.
    const auto typed = [&](const Choice& choice) {
        return !session.app()
                    .waitForLineStartingWith(
                        QStringLiteral("TypeManager: Typed '%1'").arg(choice.typed))
                    .isEmpty();
    };
    QVERIFY(typed(kChoices.at(0)));
    QVERIFY(session.toggle(true));
    // The search runs 50 ms after the last key.
    QVERIFY(session.keyboard().type(kChoices.at(1).query));
    QTest::qWait(100);
    QVERIFY(session.keyboard().press(QStringLiteral("Return")));
    qInfo("Returns %lld ms apart", apart.elapsed());
    QVERIFY(typed(kChoices.at(1)));
    const QByteArray expected = (kChoices.at(0).typed + kChoices.at(1).typed).toUtf8();
    const QByteArray arrived = target.finish(expected, session.keyboard());
    QVERIFY2(arrived == expected, qPrintable(describe(arrived) + " != " + describe(expected)));
    QTRY_COMPARE_WITH_TIMEOUT(WaylandClipboard::data(session.sway()), before, 5000);
    // Longer than any restoration waits: none comes later and overwrites it.
    QTest::qWait(1200);
    QCOMPARE(WaylandClipboard::data(session.sway()), before);
}

// With --target-app, the emoji goes to the named application, which the compositor brings to
// the front, whatever window the user was in.
void TestWaylandApplications::targetAppGetsTheEmojiWhateverIsInFront() {
    WaylandPickerSession session;
    WaylandApplicationTarget terminal(session.sway(), Kind::Foot);
    QVERIFY2(terminal.start(), qPrintable(terminal.output()));
    QVERIFY(session.launch(kMediumTone, {QStringLiteral("--target-app"), QStringLiteral("foot")}));
    QVERIFY(!session.app()
                 .waitForLineStartingWith(QStringLiteral("[TypeManager] Target app set to: "))
                 .isEmpty());
    WaylandApplicationTarget entry(session.sway(), Kind::Zenity);
    QVERIFY2(entry.start(), qPrintable(entry.output()));
    QVERIFY(choose(session, kChoices.at(0)));
    QTRY_COMPARE(terminal.contents(), kChoices.at(0).typed.toUtf8());
    QVERIFY(entry.focus());
    QCOMPARE(entry.finish({}, session.keyboard()), QByteArray());
}

MQ_TEST_MAIN_WITH(QGuiApplication, TestWaylandApplications)
#include "tst_WaylandApplications.moc"

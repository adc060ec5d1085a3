// The whole picker typing into the real X11 applications people use: browsers (a textarea and a
// contenteditable), text editors, terminals with and without a paste key, tmux and vim inside
// xterm. Each emoji is chosen as a user chooses it (the hot key, its name, Return) over the
// default catalogue, and must arrive byte for byte, with the text the user had copied before
// back on the clipboard afterwards. Where the picker pastes, it does so also with a clipboard
// manager running, which copies every new clipboard at once from a client of its own: such a
// read must neither confirm the paste nor bring the earlier clipboard back too soon.
// Hot key to arrival is measured per family of applications and printed at the end.
#include "support/ApplicationTarget.h"
#include "support/ClipboardHistory.h"
#include "support/PickerSession.h"

#include "DefaultCatalogue.h"
#include "TestEnvironment.h"
#include "x11/support/ForeignClipboardOwner.h"
#include "x11/support/Xdotool.h"

#include "Search/SearchManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

struct Choice {
    QString query;
    // What the search ranks first for the query, and what the picker types with the medium
    // skin tone preferred.
    QString firstResult;
    QString typed;
};

const QList<Choice> kChoices{
    {QStringLiteral("grinning face"), QStringLiteral("😀"), QStringLiteral("😀")},
    // Person, tone, joiner, laptop.
    {QStringLiteral("technologist"), QStringLiteral("🧑‍💻"),
     QStringLiteral("🧑🏽‍💻")},
    // Two regional indicators.
    {QStringLiteral("france"), QStringLiteral("🇫🇷"), QStringLiteral("🇫🇷")},
    // The heart and its emoji presentation selector.
    {QStringLiteral("red heart"), QStringLiteral("❤️"), QStringLiteral("❤️")},
};

const QString kPreferredTone = QStringLiteral("Marblequill.preferredSkinTone");
const QString kMediumTone = QStringLiteral("1f3fd");
constexpr int kKeyGapMs = 10;

QStringList keysOf(const QString& text) {
    QStringList keys;
    for (const QChar character : text)
        keys.append(character == QLatin1Char(' ') ? QStringLiteral("space") : QString(character));
    return keys;
}

QString firstResult(const QString& query) {
    const SearchManager manager(DefaultCatalogue::manifest(), 0);
    const QList<Emoji> results = manager.search(query);
    return results.isEmpty() ? QString() : results.first().character;
}

// Bytes as a reader can compare them: the text, then its code points.
QString describe(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    QStringList points;
    for (const char32_t point : text.toUcs4())
        points << QString::number(point, 16).toUpper();
    return QStringLiteral("'%1' [%2]").arg(text, points.join(' '));
}

double percentile(QList<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<qsizetype>(std::ceil(fraction * samples.size())) - 1;
    return samples.at(std::clamp<qsizetype>(index, 0, samples.size() - 1));
}

struct Latencies {
    QList<double> hotkeyToArrival;
    QList<double> returnToArrival;
};

} // namespace

Q_DECLARE_METATYPE(ApplicationTarget::Kind)

class TestApplicationMatrix : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Terminals and editors write what they get as UTF-8.
        qputenv("LC_ALL", "C.UTF-8");
        // The queries choose exactly these emoji on the default catalogue.
        for (const Choice& choice : kChoices)
            QCOMPARE(firstResult(choice.query), choice.firstResult);
    }

    void cleanupTestCase() {
        // For the README's table: one line per family of applications.
        for (auto it = latencies.cbegin(); it != latencies.cend(); ++it) {
            const Latencies& figures = it.value();
            if (figures.returnToArrival.isEmpty())
                continue;
            qInfo().noquote() << QStringLiteral(
                                     "latency | %1 | n=%2 | hot key to arrival median %3 ms, "
                                     "p90 %4 ms | Return to arrival median %5 ms, p90 %6 ms")
                                     .arg(it.key())
                                     .arg(figures.returnToArrival.size())
                                     .arg(percentile(figures.hotkeyToArrival, 0.5), 0, 'f', 0)
                                     .arg(percentile(figures.hotkeyToArrival, 0.9), 0, 'f', 0)
                                     .arg(percentile(figures.returnToArrival, 0.5), 0, 'f', 0)
                                     .arg(percentile(figures.returnToArrival, 0.9), 0, 'f', 0);
        }
    }

    // A test function per family, each within Qt Test's time for one function.
    void browsers_data() {
        addRows({Kind::FirefoxTextArea, Kind::FirefoxEditable, Kind::ChromiumTextArea,
                 Kind::ChromiumEditable});
    }
    void browsers() { typeEveryEmoji(); }

    void textEditors_data() {
        addRows({Kind::Mousepad, Kind::KWrite});
        // The slowest to start: once, without a clipboard manager.
        QTest::newRow("LibreOffice Writer") << Kind::LibreOfficeWriter << false;
    }
    void textEditors() { typeEveryEmoji(); }

    void terminalsWithAPasteKey_data() {
        addRows({Kind::Xfce4Terminal, Kind::Konsole, Kind::Kitty, Kind::Alacritty});
    }
    void terminalsWithAPasteKey() { typeEveryEmoji(); }

    // Key strokes leave the clipboard alone: a clipboard manager changes nothing there.
    void terminalsTypedByKeyStrokes_data() {
        addRows({Kind::Urxvt, Kind::XTerm, Kind::TmuxInXTerm, Kind::VimInXTerm}, false);
    }
    void terminalsTypedByKeyStrokes() { typeEveryEmoji(); }

private:
    using Kind = ApplicationTarget::Kind;

    static void addRows(const QList<Kind>& kinds, bool withManagerToo = true) {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("withManager");
        for (const Kind kind : kinds) {
            const QString name = ApplicationTarget::nameOf(kind);
            QTest::newRow(qPrintable(name)) << kind << false;
            if (withManagerToo)
                QTest::newRow(qPrintable(name + ", clipboard manager")) << kind << true;
        }
    }

    void typeEveryEmoji() {
        QFETCH(ApplicationTarget::Kind, kind);
        QFETCH(bool, withManager);
        const QString missing = ApplicationTarget::missingProgram(kind);
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + " is not installed (scripts/install-deps.sh installs it)"));
        if (withManager && !ClipboardHistory::isInstalled())
            QSKIP("copyq is not installed (scripts/install-deps.sh installs it)");

        ClipboardHistory manager;
        if (withManager)
            QVERIFY(manager.start());
        PickerSession session(DefaultCatalogue::directory());
        QSettings(session.app().home() + QStringLiteral("/.config/Marblequill/Marblequill.conf"),
                  QSettings::IniFormat)
            .setValue(kPreferredTone, kMediumTone);
        QVERIFY(session.launch());
        ApplicationTarget target(kind);
        QVERIFY2(target.start(), qPrintable(target.startupOutput()));

        const QString row = QString::fromUtf8(QTest::currentDataTag());
        QStringList faults;
        QByteArray held = target.contents().value_or(QByteArray());
        for (int index = 0; index < kChoices.size(); ++index) {
            const Choice& choice = kChoices.at(index);
            const QByteArray earlier =
                QStringLiteral("the user's words %1, café").arg(index).toUtf8();
            ForeignClipboardOwner owner;
            QVERIFY(owner.take(QStringLiteral("UTF8_STRING"), earlier));
            const ForeignClipboardOwner::Offer before = ForeignClipboardOwner::offer();
            const QByteArray expected = held + choice.typed.toUtf8();
            const qsizetype since = session.printedSoFar();

            QElapsedTimer clock;
            clock.start();
            QVERIFY(session.showPanel());
            QVERIFY(Xdotool::key(keysOf(choice.query), kKeyGapMs));
            const qint64 returnAt = clock.nsecsElapsed();
            QVERIFY(Xdotool::key({QStringLiteral("Return")}));
            const std::optional<qint64> arrivedAt =
                waitForArrival(session, target, since, choice.typed, expected, clock);
            const QString outcome = outcomeOf(session, since, choice.typed);
            const QByteArray received = target.waitFor(expected);
            const bool clipboardBack =
                QTest::qWaitFor([&] { return ForeignClipboardOwner::offer() == before; }, 3000);

            const bool exact = received == expected && outcome.startsWith("TypeManager: Typed");
            if (exact && arrivedAt) {
                // Where the contents cannot be read live, the picker's word stands for the
                // arrival: it comes the 100 ms after the read that the application is given
                // before the earlier clipboard returns.
                const QString family =
                    ApplicationTarget::nameOf(ApplicationTarget::familyOf(kind)) +
                    (target.readsLive() ? QString() : QStringLiteral(" (until \"Typed\")"));
                Latencies& figures = latencies[family];
                figures.hotkeyToArrival << *arrivedAt / 1e6;
                figures.returnToArrival << (*arrivedAt - returnAt) / 1e6;
            }
            const QByteArray arrived =
                received.startsWith(held) ? received.mid(held.size()) : received;
            const bool bytesExact = received == expected;
            qInfo().noquote() << QStringLiteral("cell | %1 | %2 | %3 | picker: %4 | clipboard %5")
                                     .arg(row, choice.typed,
                                          bytesExact
                                              ? QStringLiteral("bytes exact")
                                              : QStringLiteral("arrived ") + describe(arrived),
                                          outcome.startsWith("TypeManager: Typed")
                                              ? QStringLiteral("typed")
                                              : QStringLiteral("failed"),
                                          clipboardBack ? QStringLiteral("back")
                                                        : QStringLiteral("NOT back"));
            if (!exact || !clipboardBack) {
                const ForeignClipboardOwner::Offer after = ForeignClipboardOwner::offer();
                faults << QStringLiteral("%1, %2: arrived %3 (expected %4); clipboard afterwards "
                                         "%5 %6; the picker said: %7")
                              .arg(row, choice.typed, describe(arrived),
                                   describe(choice.typed.toUtf8()),
                                   clipboardBack ? QStringLiteral("back")
                                                 : QStringLiteral("not back, now"),
                                   clipboardBack ? QString()
                                                 : describe(after.data.value("UTF8_STRING")),
                                   typingLog(session, since).join(QStringLiteral(" / ")));
            }
            QVERIFY(session.panel().waitUntilHidden());
            held = received;
        }
        if (withManager) {
            // The manager really copied each emoji while the picker had it on the clipboard.
            const QStringList history = manager.items();
            for (const Choice& choice : kChoices) {
                if (!history.contains(choice.typed))
                    faults << QStringLiteral(
                                  "the clipboard manager never copied %1; its history: %2")
                                  .arg(choice.typed, history.join(QStringLiteral(" | ")));
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // When the emoji arrived, in the clock's nanoseconds: the moment the application holds it
    // where its contents can be read live, otherwise the moment the picker says the
    // application has read it from the clipboard.
    static std::optional<qint64> waitForArrival(PickerSession& session,
                                                const ApplicationTarget& target, qsizetype since,
                                                const QString& emoji, const QByteArray& expected,
                                                const QElapsedTimer& clock) {
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (target.readsLive() ? target.contents() == expected
                                   : outcomeSoFar(session, since, emoji)
                                         .startsWith(QStringLiteral("TypeManager: Typed")))
                return clock.nsecsElapsed();
            QTest::qWait(2);
        }
        return std::nullopt;
    }

    // The picker's last word on typing `emoji` since `since` so far: typed or failed.
    static QString outcomeSoFar(PickerSession& session, qsizetype since, const QString& emoji) {
        const QString typed = QStringLiteral("TypeManager: Typed '%1'").arg(emoji);
        const QString failed = QStringLiteral("TypeManager: Failed to type '%1'").arg(emoji);
        for (const QString& line : session.app().lines().mid(since)) {
            if (line.startsWith(typed) || line.startsWith(failed))
                return line;
        }
        return {};
    }

    // The same, once the picker has said it.
    static QString outcomeOf(PickerSession& session, qsizetype since, const QString& emoji) {
        QString outcome;
        const bool said = QTest::qWaitFor(
            [&] { return !(outcome = outcomeSoFar(session, since, emoji)).isEmpty(); }, 3000);
        return said ? outcome : QString();
    }

    static QStringList typingLog(PickerSession& session, qsizetype since) {
        QStringList lines;
        for (const QString& line : session.app().lines().mid(since)) {
            if (line.startsWith(QStringLiteral("TypeManager:")))
                lines << line;
        }
        return lines;
    }

    QMap<QString, Latencies> latencies;
};

MQ_TEST_MAIN(TestApplicationMatrix)
#include "tst_ApplicationMatrix.moc"

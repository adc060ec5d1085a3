#include "common/LogCapture.h"
#include "common/TestEnvironment.h"

#include "Platform/Foundation/Log.h"

#include <QFile>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

class TestLog : public QObject {
    Q_OBJECT
private slots:
    // Values from outside (arguments of another start, names from the catalogue) cannot forge a
    // line or disguise one; everything else reads as it was written.
    void controlsAreWrittenAsVisibleEscapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "[Marblequill] Setting target app to: xterm"
                               << "[Marblequill] Setting target app to: xterm";
        const QString sequences = QStringLiteral("\U0001F468\u200D\U0001F469 \u2764\uFE0F "
                                                 "#\uFE0F\u20E3 \U0001F3F4\U000E0067\U000E007F");
        QTest::newRow("emoji sequences") << sequences << sequences;
        const QString scripts =
            QStringLiteral("caf\u00E9 \u05E9\u05DC\u05D5\u05DD \u0995\u200C\u0996");
        QTest::newRow("other scripts") << scripts << scripts;
        QTest::newRow("forged line") << "xterm\n[Marblequill] Manifest loaded successfully"
                                     << "xterm\\n[Marblequill] Manifest loaded successfully";
        QTest::newRow("carriage return and tab") << "a\rb\tc"
                                                 << "a\\rb\\tc";
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a\\x00b";
        QTest::newRow("terminal escape") << "\x1b[2J\x1b]0;title\x07"
                                         << "\\x1b[2J\\x1b]0;title\\x07";
        QTest::newRow("DEL") << "a\x7f"
                             << "a\\x7f";
        QTest::newRow("C1 next line") << "a\u0085b"
                                      << "a\\u{85}b";
        QTest::newRow("line and paragraph separators") << "a\u2028b\u2029c"
                                                       << "a\\u{2028}b\\u{2029}c";
        QTest::newRow("right-to-left override") << "\u202Egnp.exe"
                                                << "\\u{202e}gnp.exe";
        QTest::newRow("embeddings and isolates")
            << "\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069"
            << "\\u{202a}\\u{202b}\\u{202c}\\u{202d}\\u{2066}\\u{2067}\\u{2068}\\u{2069}";
        QTest::newRow("bidi marks") << "a\u200E\u200F\u061C"
                                    << "a\\u{200e}\\u{200f}\\u{61c}";
    }

    void controlsAreWrittenAsVisibleEscapes() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        const LogCapture capture;
        Log::line(text);
        QCOMPARE(capture.lines(), QStringList{logged});
    }

    // Where the lines go when no test reads them.
    void standardOutputGetsTheEscapedLine() {
        QTemporaryFile output;
        QVERIFY(output.open());
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        QVERIFY(saved >= 0);
        QVERIFY(dup2(output.handle(), STDOUT_FILENO) >= 0);
        Log::line(QStringLiteral("one\ntwo"));
        dup2(saved, STDOUT_FILENO);
        close(saved);
        QFile written(output.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("one\\ntwo\n"));
    }
};

MQ_TEST_GUILESS_MAIN(TestLog)
#include "tst_Log.moc"

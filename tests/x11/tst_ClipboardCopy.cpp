#include "Managers/ClipboardManager.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Views/SkinTonePreferences.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kConcealedType = QStringLiteral("org.nspasteboard.ConcealedType");
const QString kPasswordHintType = QStringLiteral("x-kde-passwordManagerHint");

struct ClipboardRead {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Another X client asks for the clipboard; the event loop keeps running meanwhile, because this
// process owns the selection and has to answer.
ClipboardRead readClipboard(const QString& target = {}) {
    QProcess xclip;
    QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                          QStringLiteral("-o")};
    if (!target.isEmpty())
        arguments << QStringLiteral("-t") << target;
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start(QStringLiteral("xclip"), arguments);
    ClipboardRead read;
    read.finished = finished.wait(10000);
    read.exitCode = xclip.exitCode();
    read.output = xclip.readAllStandardOutput();
    return read;
}

QList<QByteArray> targets() {
    return readClipboard(QStringLiteral("TARGETS")).output.split('\n');
}

Emoji thumbsUp() {
    Emoji emoji;
    emoji.codepoint = QStringLiteral("1f44d");
    emoji.character = QString::fromUcs4(U"\U0001F44D", 1);
    emoji.name = QStringLiteral("thumbs up");
    emoji.skinTones = true;
    return emoji;
}

} // namespace

class TestClipboardCopy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { DesktopPlatform::install(X11DesktopPlatform::create()); }
    void init();
    void cleanup();

    void copyReplacesContentsWithConcealedTonedText();
    void copyWithoutRecord_data();
    void copyWithoutRecord();
    void textWithAControlCharacterIsNotCopied();
    void pasteboardReadsForeignContents_data();
    void pasteboardReadsForeignContents();
    void pasteboardWritesAndClearsPlainText();

private:
    // Another application owning the clipboard with `data` under `type`, until it loses it.
    void startForeignOwner(const QString& type, const QByteArray& data);

    std::unique_ptr<QProcess> foreignOwner;
    std::optional<LogCapture> logged;
    QList<Notification> copied;
    std::unique_ptr<QObject> observerContext;
};

void TestClipboardCopy::init() {
    logged.emplace();
    copied.clear();
    observerContext = std::make_unique<QObject>();
    NotificationCenter::defaultCenter().addObserver(
        ClipboardManager::emojiCopiedNotification, observerContext.get(),
        [this](const Notification& n) { copied.append(n); });
}

void TestClipboardCopy::cleanup() {
    observerContext.reset();
    logged.reset();
    if (foreignOwner && foreignOwner->state() != QProcess::NotRunning) {
        foreignOwner->kill();
        foreignOwner->waitForFinished();
    }
    foreignOwner.reset();
}

void TestClipboardCopy::startForeignOwner(const QString& type, const QByteArray& data) {
    foreignOwner = std::make_unique<QProcess>();
    foreignOwner->start(QStringLiteral("xclip"),
                        {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                         QStringLiteral("-t"), type, QStringLiteral("-quiet"),
                         QStringLiteral("-i")});
    QVERIFY(foreignOwner->waitForStarted());
    foreignOwner->write(data);
    foreignOwner->closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(targets().contains(type.toUtf8()), 10000);
}

void TestClipboardCopy::copyReplacesContentsWithConcealedTonedText() {
    startForeignOwner(QStringLiteral("text/html"), "<b>before</b>");
    SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::light);
    const Emoji emoji = thumbsUp();
    const QString toned = SkinTonePreferences::shared().applyPreferredSkinTone(emoji);
    QCOMPARE(toned, QString::fromUcs4(U"\U0001F44D\U0001F3FB", 2));

    QVERIFY(ClipboardManager::shared().copyToClipboard(toned, emoji));

    const QList<QByteArray> offered = targets();
    QVERIFY2(offered.contains(kConcealedType.toUtf8()), offered.join(' '));
    QVERIFY2(offered.contains(kPasswordHintType.toUtf8()), offered.join(' '));
    QVERIFY2(offered.contains("UTF8_STRING"), offered.join(' '));
    QVERIFY2(!offered.contains("text/html"), offered.join(' '));
    QTRY_COMPARE(foreignOwner->state(), QProcess::NotRunning);

    const ClipboardRead text = readClipboard();
    QVERIFY(text.finished);
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(QString::fromUtf8(text.output), toned);
    QCOMPARE(readClipboard(kConcealedType).output, QByteArray("marblequill", 11));
    QCOMPARE(readClipboard(kPasswordHintType).output, QByteArray("secret"));

    // The log names the record's own character, not the toned text.
    QCOMPARE(logged->lines(), QStringList{"ClipboardManager: Copied emoji 'thumbs up' (" +
                                          emoji.character + ") to clipboard"});
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.first().object, &ClipboardManager::shared());
    const Emoji announced = copied.first().userInfo.value(QStringLiteral("emoji")).value<Emoji>();
    QCOMPARE(announced.codepoint, emoji.codepoint);
    QCOMPARE(announced.name, emoji.name);
}

void TestClipboardCopy::copyWithoutRecord_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F44B\U0001F3FF", 2);
    QTest::newRow("plain words") << QStringLiteral("not an emoji at all");
}

void TestClipboardCopy::copyWithoutRecord() {
    QFETCH(QString, text);
    QVERIFY(ClipboardManager::shared().copyToClipboard(text));
    QCOMPARE(QString::fromUtf8(readClipboard().output), text);
    // The same marker bytes whatever the text.
    QCOMPARE(readClipboard(kConcealedType).output, QByteArray("marblequill"));
    QCOMPARE(logged->lines(), QStringList{"ClipboardManager: Copied '" + text + "' to clipboard"});
    QVERIFY(copied.isEmpty());
}

// A later paste into a terminal would run the line before the break.
void TestClipboardCopy::textWithAControlCharacterIsNotCopied() {
    startForeignOwner(QStringLiteral("UTF8_STRING"), "kept");
    const QString text = QString::fromUcs4(U"\U0001F600", 1) + QStringLiteral("\nrm -rf ~\n");

    QVERIFY(!ClipboardManager::shared().copyToClipboard(text, thumbsUp()));

    QCOMPARE(readClipboard().output, QByteArray("kept"));
    QCOMPARE(logged->lines(), QStringList{"ClipboardManager: Refused to copy '\U0001F600\\nrm -rf "
                                          "~\\n': it holds control characters"});
    QVERIFY(copied.isEmpty());
}

void TestClipboardCopy::pasteboardReadsForeignContents_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("plain text") << "UTF8_STRING" << QByteArray("kept \xF0\x9F\x98\x80")
                                << std::optional(QString::fromUtf8("kept \xF0\x9F\x98\x80"));
    QTest::newRow("image only") << "image/png" << QByteArray("\x89PNG\r\n", 6)
                                << std::optional<QString>();
}

void TestClipboardCopy::pasteboardReadsForeignContents() {
    QFETCH(QString, type);
    QFETCH(QByteArray, data);
    QFETCH(std::optional<QString>, expected);
    startForeignOwner(type, data);
    QCOMPARE(Pasteboard::general().string(), expected);
}

void TestClipboardCopy::pasteboardWritesAndClearsPlainText() {
    Pasteboard& pasteboard = Pasteboard::general();
    QVERIFY(pasteboard.setString(QStringLiteral("typed")));
    QCOMPARE(pasteboard.string(), std::optional(QStringLiteral("typed")));
    QCOMPARE(readClipboard().output, QByteArray("typed"));
    QVERIFY(!targets().contains(kConcealedType.toUtf8()));

    pasteboard.clearContents();
    QCOMPARE(pasteboard.string(), std::nullopt);
    const ClipboardRead nothing = readClipboard();
    QVERIFY(nothing.finished);
    QVERIFY(nothing.exitCode != 0);
}

MQ_TEST_MAIN(TestClipboardCopy)
#include "tst_ClipboardCopy.moc"

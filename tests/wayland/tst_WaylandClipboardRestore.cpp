#include "TestEnvironment.h"

#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandDataControlClipboard.h"
#include "support/SwaySession.h"
#include "x11/support/ExternalCommand.h"

#include <QBuffer>
#include <QImage>

namespace {

struct Run {
    bool succeeded = false;
    QByteArray output;
};

// A client of the session, fed `input`; the event loop runs meanwhile, so that this process
// can serve what it offers on the clipboard.
Run runInSession(const SwaySession& sway, const QString& program, const QStringList& arguments,
                 const QByteArray& input = {}) {
    QProcess process;
    sway.prepare(process, program, arguments, sway.folder());
    process.start();
    process.write(input);
    process.closeWriteChannel();
    const bool finished = ExternalCommand::waitForFinished(process, 5000);
    return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            process.readAllStandardOutput()};
}

QStringList offeredTypes(const SwaySession& sway) {
    const Run listed = runInSession(sway, QStringLiteral("wl-paste"), {"--list-types"});
    return listed.succeeded
               ? QString::fromUtf8(listed.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
               : QStringList();
}

// Every offered type with the bytes wl-paste receives for it.
QList<std::pair<QString, QByteArray>> offeredData(const SwaySession& sway) {
    QList<std::pair<QString, QByteArray>> data;
    for (const QString& type : offeredTypes(sway))
        data.append(
            {type, runInSession(sway, QStringLiteral("wl-paste"), {"--no-newline", "--type", type})
                       .output});
    return data;
}

QByteArray pngBytes() {
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 90, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The clipboard another application owns, read whole through data control and offered again
// after something else replaced it, as the real sway serves it to wl-paste.
class TestWaylandClipboardRestore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void restoreKeepsEveryTypeAndItsBytes_data();
    void restoreKeepsEveryTypeAndItsBytes();
    void emptyClipboardIsRestoredEmpty();
    void tooLargeContentsAreNotRead();

private:
    std::unique_ptr<SwaySession> sway;
    std::unique_ptr<WaylandDataControlClipboard> clipboard;
};

void TestWaylandClipboardRestore::initTestCase() {
    if (const QString missing = SwaySession::missingProgram(); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed (scripts/install-deps.sh "
                                                  "installs it)")));
    sway = std::make_unique<SwaySession>();
    QVERIFY(sway->isRunning());
    clipboard =
        WaylandDataControlClipboard::create(WaylandConnection::open(sway->socket().toUtf8()));
    QVERIFY(clipboard);
}

void TestWaylandClipboardRestore::restoreKeepsEveryTypeAndItsBytes_data() {
    QTest::addColumn<QStringList>("copyArguments");
    QTest::addColumn<QByteArray>("copied");
    QTest::newRow("text") << QStringList{} << QStringLiteral("copied earlier 🌍\nline two").toUtf8();
    QTest::newRow("image/png") << QStringList{"--type", "image/png"} << pngBytes();
}

void TestWaylandClipboardRestore::restoreKeepsEveryTypeAndItsBytes() {
    QFETCH(QStringList, copyArguments);
    QFETCH(QByteArray, copied);
    QVERIFY(runInSession(*sway, QStringLiteral("wl-copy"), copyArguments, copied).succeeded);
    const QList<std::pair<QString, QByteArray>> before = offeredData(*sway);
    QVERIFY(!before.isEmpty());
    QVERIFY(std::any_of(before.begin(), before.end(),
                        [&](const auto& offered) { return offered.second == copied; }));

    const auto saved = clipboard->contents(1024 * 1024);
    QVERIFY(saved.isSuccess());
    QCOMPARE(saved.value().types.size(), before.size());
    QVERIFY(runInSession(*sway, QStringLiteral("wl-copy"), {}, "😀").succeeded);
    QCOMPARE(offeredData(*sway).first().second, QByteArray("😀"));

    QVERIFY(clipboard->setContents(saved.value()));
    QCOMPARE(offeredData(*sway), before);
    // Read again while we own the clipboard: our own offer, without waiting for ourselves.
    const auto reread = clipboard->contents(1024 * 1024);
    QVERIFY(reread.isSuccess());
    QCOMPARE(reread.value(), saved.value());
}

void TestWaylandClipboardRestore::emptyClipboardIsRestoredEmpty() {
    QVERIFY(runInSession(*sway, QStringLiteral("wl-copy"), {"--clear"}).succeeded);
    const auto saved = clipboard->contents(1024);
    QVERIFY(saved.isSuccess());
    QVERIFY(saved.value().isEmpty());
    QVERIFY(runInSession(*sway, QStringLiteral("wl-copy"), {}, "😀").succeeded);
    QVERIFY(!offeredTypes(*sway).isEmpty());
    QVERIFY(clipboard->setContents(saved.value()));
    QCOMPARE(offeredTypes(*sway), QStringList());
}

void TestWaylandClipboardRestore::tooLargeContentsAreNotRead() {
    QVERIFY(runInSession(*sway, QStringLiteral("wl-copy"), {"--type", "image/png"}, pngBytes())
                .succeeded);
    const auto saved = clipboard->contents(pngBytes().size() - 1);
    QVERIFY(!saved.isSuccess());
    QCOMPARE(saved.error().kind(), PasteboardReadError::Kind::TooLarge);
}

MQ_TEST_MAIN(TestWaylandClipboardRestore)
#include "tst_WaylandClipboardRestore.moc"

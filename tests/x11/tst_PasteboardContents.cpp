// The clipboard's contents taken whole and offered again: every type another application
// offered, with the same bytes, in the same order, large data included; and the reads of what
// we offer, seen as they happen.
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/X11SelectionReader.h"

#include "../apps/XcbRequests.h"
#include "TestEnvironment.h"
#include "support/ExternalCommand.h"
#include "support/ForeignClipboardOwner.h"
#include "support/PngFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QtTest>

#include <signal.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr qsizetype kLimit = 32 * 1024 * 1024;
const QByteArray kConcealed = "org.nspasteboard.ConcealedType";
const QByteArray kPasswordHint = "x-kde-passwordManagerHint";

struct Copy {
    // xclip's one type, or a Qt application's text with further types.
    QString xclipType;
    QByteArray data;
    QMap<QString, QByteArray> qtExtraTypes;
};

bool take(ForeignClipboardOwner& owner, const Copy& copy) {
    if (!copy.xclipType.isEmpty())
        return owner.take(copy.xclipType, copy.data);
    return owner.takeAsQtApplication(QString::fromUtf8(copy.data), copy.qtExtraTypes);
}

// Reads the clipboard on a thread of its own, as another client would, while this thread keeps
// answering as the owner.
X11SelectionReader::Read readElsewhere(qsizetype limit) {
    std::optional<X11SelectionReader::Read> read;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        read = X11SelectionReader(qgetenv("DISPLAY")).readAll(limit);
        done = true;
    });
    // Answers as the owner while the reader runs; join() waits for it should it run longer.
    (void)QTest::qWaitFor([&] { return done.load(); }, 20000);
    reader.join();
    return *read;
}

// A clipboard manager as sessions run one: asked to keep the clipboard (SAVE_TARGETS), it
// copies every type from the owner, then answers.
class StandInClipboardManager {
public:
    StandInClipboardManager()
        : connection(xcb_connect(nullptr, nullptr))
        , window(xcb_generate_id(connection)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        manager = XcbRequests::intern(connection, "CLIPBOARD_MANAGER");
        xcb_set_selection_owner(connection, window, manager, XCB_CURRENT_TIME);
        xcb_flush(connection);
        server = std::thread([this] { serve(); });
    }
    ~StandInClipboardManager() {
        server.join();
        xcb_disconnect(connection);
    }
    // What it kept, once it has been asked.
    std::optional<PasteboardContents> kept() {
        server.join();
        server = std::thread([] {});
        return copy;
    }

private:
    void serve() {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            const auto request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
            const bool asked = (event->response_type & 0x7f) == XCB_SELECTION_REQUEST &&
                               request.selection == manager;
            std::free(event);
            if (!asked)
                continue;
            const X11SelectionReader::Read read =
                X11SelectionReader(qgetenv("DISPLAY")).readAll(kLimit);
            if (read.isSuccess())
                copy = read.value();
            XcbRequests::notifySelection(connection, request, request.property);
            return;
        }
    }

    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_atom_t manager;
    std::optional<PasteboardContents> copy;
    std::thread server;
};

} // namespace

Q_DECLARE_METATYPE(Copy)

class TestPasteboardContents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { DesktopPlatform::install(X11DesktopPlatform::create()); }

    // A copy from the picker's own search field (its context menu): the toolkit holds the
    // clipboard on the main thread, which keeps answering while the copy is taken. First of
    // all: the toolkit stamps its ownership with the time of the last event it saw, which no
    // event has moved on here, and the server refuses a stamp older than the last change.
    void whatOurOwnToolkitHoldsIsTakenToo() {
        QGuiApplication::clipboard()->setText(QStringLiteral("copied from the field"));
        QElapsedTimer clock;
        clock.start();

        const auto saved = Pasteboard::general().contents(kLimit);

        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(saved.isSuccess());
        const PasteboardRepresentation* text = saved.value().representation("UTF8_STRING");
        QVERIFY(text);
        QCOMPARE(text->data, QByteArray("copied from the field"));
        QCOMPARE(Pasteboard::general().string(),
                 std::optional(QStringLiteral("copied from the field")));
    }

    void everyTypeComesBackByteForByte_data() {
        QTest::addColumn<Copy>("copy");
        QTest::newRow("image") << Copy{"image/png", PngFixture::noise(200, 150), {}};
        // xclip hands this one out in increments.
        QTest::newRow("large image") << Copy{"image/png", PngFixture::noise(1600, 1200), {}};
        QTest::newRow("html") << Copy{"text/html", "<p>caf\xC3\xA9 <b>bold</b></p>", {}};
        QTest::newRow("password with markers")
            << Copy{{}, "s3cr\xC3\xA9t", {{kConcealed, "1"}, {kPasswordHint, "secret"}}};
    }

    void everyTypeComesBackByteForByte() {
        QFETCH(Copy, copy);
        ForeignClipboardOwner owner;
        QVERIFY(take(owner, copy));
        const ForeignClipboardOwner::Offer before = ForeignClipboardOwner::offer();
        Pasteboard& pasteboard = Pasteboard::general();

        const auto saved = pasteboard.contents(kLimit);

        QVERIFY(saved.isSuccess());
        QCOMPARE(saved.value().types.size(), before.targets.size());
        for (const PasteboardRepresentation& representation : saved.value().representations)
            QCOMPARE(representation.data, before.data.value(representation.type.toLatin1()));
        // Something else in between, which the owner sees as the end of its copy.
        QVERIFY(pasteboard.setString(QStringLiteral("in between")));
        QTRY_VERIFY(!owner.ownsClipboard() || !copy.xclipType.isEmpty());
        QCOMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("in between")));

        QVERIFY(pasteboard.setContents(saved.value()));

        QCOMPARE(ForeignClipboardOwner::offer(), before);
        QCOMPARE(pasteboard.contents(kLimit).value(), saved.value());
    }

    void contentsAboveTheLimitAreLeftAlone() {
        ForeignClipboardOwner owner;
        const QByteArray image = PngFixture::noise(600, 400);
        QVERIFY(owner.take(QStringLiteral("image/png"), image));

        const auto saved = Pasteboard::general().contents(image.size() - 1);

        QVERIFY(!saved.isSuccess());
        QCOMPARE(saved.error().kind(), PasteboardReadError::Kind::TooLarge);
        QVERIFY(owner.ownsClipboard());
        QCOMPARE(Pasteboard::general().contents(image.size()).value().representations.first().data,
                 image);
    }

    void anOwnerThatStopsAnsweringIsGivenUpOnSoon() {
        ForeignClipboardOwner owner;
        QVERIFY(owner.take(QStringLiteral("UTF8_STRING"), "frozen"));
        QVERIFY(kill(pid_t(owner.processId()), SIGSTOP) == 0);
        QElapsedTimer clock;
        clock.start();

        const auto saved = Pasteboard::general().contents(kLimit);

        const qint64 waited = clock.elapsed();
        kill(pid_t(owner.processId()), SIGCONT);
        QVERIFY(!saved.isSuccess());
        QCOMPARE(saved.error().kind(), PasteboardReadError::Kind::NoAnswer);
        QVERIFY2(waited < 2 * X11SelectionReader::answerTimeout.count(),
                 qPrintable(QString::number(waited)));
    }

    void ourLargeContentsTravelInIncrements() {
        PasteboardContents large;
        large.types = QStringList{"TARGETS", "image/png", "text/plain"};
        large.representations = {{"image/png", PngFixture::noise(1200, 900), "image/png", 8},
                                 {"text/plain", "caption", "UTF8_STRING", 8}};
        QVERIFY(Pasteboard::general().setContents(large));

        const X11SelectionReader::Read read = readElsewhere(kLimit);

        QVERIFY(read.isSuccess());
        QCOMPARE(read.value(), large);
        const X11SelectionReader::Read tooMuch = readElsewhere(large.byteSize() - 1);
        QCOMPARE(tooMuch.error().kind(), PasteboardReadError::Kind::TooLarge);
    }

    // As a paste into the picker's own search field reads it, through the toolkit, while the
    // main thread waits for the answer.
    void ourOwnToolkitReadsWhatWeOffer() {
        QVERIFY(Pasteboard::general().setString(QStringLiteral("pasted into the field")));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted into the field"));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    // As when the picker quits: what it restored stays on the clipboard.
    void aClipboardManagerKeepsOurContentsWhenWeGo() {
        StandInClipboardManager manager;
        auto pasteboard = std::make_unique<X11Pasteboard>(qgetenv("DISPLAY"));
        const PasteboardContents contents{
            {"TARGETS", "TIMESTAMP", "UTF8_STRING", "image/png"},
            {{"UTF8_STRING", "kept", "UTF8_STRING", 8},
             {"image/png", PngFixture::noise(400, 300), "image/png", 8}}};
        QVERIFY(pasteboard->setContents(contents));

        pasteboard.reset();

        QCOMPARE(manager.kept(), std::optional(contents));
    }

    void readsOfOurDataAreReportedOnce_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("small") << QByteArray("emoji");
        QTest::newRow("in increments") << PngFixture::noise(800, 600);
    }

    void readsOfOurDataAreReportedOnce() {
        QFETCH(QByteArray, data);
        Pasteboard& pasteboard = Pasteboard::general();
        QVERIFY(pasteboard.setContents(
            {{"TARGETS", "UTF8_STRING"}, {{"UTF8_STRING", data, "UTF8_STRING", 8}}}));
        int reads = 0;
        pasteboard.notifyOnNextRead([&reads] { ++reads; }, std::nullopt);

        // Asking what is offered is not reading it.
        QVERIFY(ForeignClipboardOwner::targets().contains("UTF8_STRING"));
        QTest::qWait(50);
        QCOMPARE(reads, 0);
        QCOMPARE(ForeignClipboardOwner::readText(), std::optional(data));
        QTRY_COMPARE(reads, 1);
        QCOMPARE(ForeignClipboardOwner::readText(), std::optional(data));
        QTest::qWait(50);
        QCOMPARE(reads, 1);

        // New contents drop the wait for the old ones.
        pasteboard.notifyOnNextRead([&reads] { ++reads; }, std::nullopt);
        QVERIFY(pasteboard.setString(QStringLiteral("newer")));
        QCOMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("newer")));
        QTest::qWait(50);
        QCOMPARE(reads, 1);
    }
};

MQ_TEST_MAIN(TestPasteboardContents)
#include "tst_PasteboardContents.moc"

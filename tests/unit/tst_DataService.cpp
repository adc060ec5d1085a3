// The data service as a black box: the real executable over a copy of the small catalogue,
// spoken to with raw sockets (so that paths and request heads reach it exactly as written, and
// as slowly as a test wants) and with Qt's client.

#include "TestEnvironment.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const QByteArray kSecretMarker = "MQ-SECRET-OUTSIDE-THE-CATALOGUE";
const QString kImagePath = QStringLiteral("/emojis/1f600.png");
const QByteArray kRangesPath = "/emojis/ranges.png"; // bytes 0, 1, ..., 99
constexpr int kRequestDeadlineMs = 2000;             // the service's, for each request to arrive
constexpr int kSlowClients = 40;

using Sockets = std::vector<std::unique_ptr<QTcpSocket>>;

struct RawResponse {
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray raw;
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

RawResponse parseResponse(const QByteArray& raw) {
    RawResponse response;
    response.raw = raw;
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return response;
    }
    const QList<QByteArray> lines = raw.left(headerEnd).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    response.status = statusLine.value(1).toInt();
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        response.headers.insert(line.left(colon).trimmed().toLower(),
                                line.mid(colon + 1).trimmed());
    }
    response.body = raw.mid(headerEnd + 4);
    return response;
}

// Decodes gzip with the system's gzip, independently of the service's own zlib use.
QByteArray gunzip(const QByteArray& compressed) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    gzip.write(compressed);
    gzip.closeWriteChannel();
    gzip.waitForFinished(10000);
    return gzip.exitCode() == 0 ? gzip.readAllStandardOutput() : QByteArray();
}

// The part of `file` that a 206 answer's Content-Range ("bytes 10-19/100") names.
QByteArray partNamedBy(const QByteArray& file, const QByteArray& contentRange) {
    const auto match =
        QRegularExpression("^bytes (\\d+)-(\\d+)/(\\d+)$").match(QString::fromLatin1(contentRange));
    if (!match.hasMatch()) {
        return {};
    }
    const qsizetype first = match.captured(1).toLongLong();
    return file.mid(first, match.captured(2).toLongLong() - first + 1);
}

// Connections to `port` that send `opening` and then nothing more unless trickled to, from
// `addresses` loopback addresses (127.0.0.1 when one, else 127.0.0.2 on).
Sockets openSlowConnections(quint16 port, const QByteArray& opening, int addresses) {
    Sockets sockets;
    for (int i = 0; i < kSlowClients; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        if (addresses > 1) {
            socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % addresses)), 0);
        }
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (socket->waitForConnected(5000)) {
            socket->write(opening);
            socket->flush();
        }
        sockets.push_back(std::move(socket));
    }
    return sockets;
}

// One more byte of a header line that never ends, on each connection still open.
void trickle(const Sockets& sockets) {
    for (const auto& socket : sockets) {
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->write("x");
            socket->flush();
        }
    }
}

int openCount(const Sockets& sockets) {
    return int(std::count_if(sockets.begin(), sockets.end(), [](const auto& socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    }));
}

// HTTP/1.1 responses to HEAD carry no body, so each one ends at its blank line.
bool waitForResponses(QTcpSocket& socket, int count, QByteArray& received) {
    while (received.count("\r\n\r\n") < count) {
        if (!socket.waitForReadyRead(5000)) {
            return false;
        }
        received += socket.readAll();
    }
    return true;
}

} // namespace

class TestDataService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void nothingOutsideTheFolderIsReachable_data();
    void nothingOutsideTheFolderIsReachable();
    void onlyGetAndHeadAreAllowed_data();
    void onlyGetAndHeadAreAllowed();
    void describesEachFileType_data();
    void describesEachFileType();
    void answersConditionalRequests_data();
    void answersConditionalRequests();
    void aChangedFileGetsANewTag();
    void negotiatesTheManifestEncoding_data();
    void negotiatesTheManifestEncoding();
    void qtClientReceivesTheManifestDecoded();
    void logsOneLinePerRequest();
    void servesOneBoundedRange_data();
    void servesOneBoundedRange();
    void aSecondServiceCannotTakeThePort();
    void slowClientsAreCutOffWithoutDelayingOthers_data();
    void slowClientsAreCutOffWithoutDelayingOthers();
    void eachRequestOnAConnectionHasItsOwnDeadline();

private:
    RawResponse request(const QByteArray& method, const QByteArray& target,
                        const QByteArray& extraHeaders = {});
    bool waitForOutput(const QString& text, int timeoutMs = 10000);
    void addLink(const QString& target, const QString& linkName);

    QTemporaryDir sandbox;
    QString root;
    QString program;
    QProcess service;
    QByteArray output;
    quint16 port = 0;
};

void TestDataService::initTestCase() {
    QVERIFY(sandbox.isValid());
    QVERIFY(writeFile(sandbox.filePath("secret.txt"), kSecretMarker));
    QVERIFY(QDir(sandbox.path()).mkpath("catalog/emojis"));
    QVERIFY(QDir(sandbox.path()).mkpath("catalog/locales"));
    root = sandbox.filePath("catalog");
    const QString fixture = QStringLiteral(MQ_FIXTURES_DIR "/catalog-small");
    QVERIFY(QFile::copy(fixture + "/manifest.json", root + "/manifest.json"));
    QVERIFY(QFile::copy(fixture + kImagePath, root + kImagePath));
    QVERIFY(QFile::copy(fixture + "/locales/de.json", root + "/locales/de.json"));
    addLink(sandbox.filePath("secret.txt"), "emojis/leak.png");
    addLink(sandbox.path(), "up");
    addLink(root + "/manifest.json", "alias.json");
    QByteArray ranges(100, '\0');
    std::iota(ranges.begin(), ranges.end(), '\0');
    QVERIFY(writeFile(root + kRangesPath, ranges));

    program = QStringLiteral(MQ_BINARY_DIR "/bin/marblequill-dataservice");
    QVERIFY2(QFile::exists(program), "build the marblequill-dataservice target first");
    service.start(program, {"--root", root, "--port", "0"});
    QVERIFY(service.waitForStarted());
    QVERIFY(waitForOutput("Listening on http://127.0.0.1:"));
    const auto match = QRegularExpression("Listening on http://127\\.0\\.0\\.1:(\\d+)\n")
                           .match(QString::fromUtf8(output));
    QVERIFY(match.hasMatch());
    port = match.captured(1).toUShort();
}

void TestDataService::cleanupTestCase() {
    service.terminate();
    if (!service.waitForFinished(5000)) {
        service.kill();
        service.waitForFinished();
    }
}

void TestDataService::nothingOutsideTheFolderIsReachable_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    const QByteArray absolute = QFile::encodeName(sandbox.filePath("secret.txt"));

    QTest::newRow("parent segments") << QByteArray("/../secret.txt") << 404;
    QTest::newRow("parent below a folder") << QByteArray("/emojis/../../secret.txt") << 404;
    QTest::newRow("encoded parent") << QByteArray("/%2e%2e/secret.txt") << 404;
    QTest::newRow("encoded upper-case parent") << QByteArray("/%2E%2E/secret.txt") << 404;
    QTest::newRow("encoded separators") << QByteArray("/emojis/..%2f..%2fsecret.txt") << 404;
    QTest::newRow("parent inside the folder") << QByteArray("/emojis/../manifest.json") << 404;
    QTest::newRow("absolute path") << "/" + absolute << 404;
    QTest::newRow("double slash") << "//" + absolute << 404;
    QTest::newRow("system file") << QByteArray("//etc/passwd") << 404;
    QTest::newRow("absolute-form target") << QByteArray("http://127.0.0.1/../secret.txt") << 404;
    QTest::newRow("file link out") << QByteArray("/emojis/leak.png") << 404;
    QTest::newRow("folder link out") << QByteArray("/up/secret.txt") << 404;
    QTest::newRow("encoded NUL") << QByteArray("/manifest.json%00.png") << 404;
    QTest::newRow("the folder itself") << QByteArray("/") << 404;
    QTest::newRow("a sub-folder") << QByteArray("/emojis") << 404;
    QTest::newRow("link inside the folder") << QByteArray("/alias.json") << 200;
    QTest::newRow("current-folder segment") << QByteArray("/./manifest.json") << 200;
}

void TestDataService::nothingOutsideTheFolderIsReachable() {
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    const RawResponse response = request("GET", target);
    QCOMPARE(response.status, status);
    QVERIFY(!response.raw.contains(kSecretMarker));
    QVERIFY(!response.raw.contains("root:"));
}

void TestDataService::onlyGetAndHeadAreAllowed_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::newRow("GET") << QByteArray("GET") << 200;
    QTest::newRow("HEAD") << QByteArray("HEAD") << 200;
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE", "OPTIONS", "TRACE"}) {
        QTest::newRow(method) << QByteArray(method) << 405;
    }
}

void TestDataService::onlyGetAndHeadAreAllowed() {
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    const QByteArray image = readFile(root + kImagePath);
    const RawResponse response =
        request(method, kImagePath.toUtf8(), "Content-Length: 4\r\n\r\nbody");
    QCOMPARE(response.status, status);
    if (status == 405) {
        QCOMPARE(response.headers.value("allow"), QByteArray("GET, HEAD"));
        QCOMPARE(readFile(root + kImagePath), image);
        return;
    }
    QCOMPARE(response.headers.value("content-length").toLongLong(), image.size());
    QCOMPARE(response.body, method == "HEAD" ? QByteArray() : image);
}

void TestDataService::describesEachFileType_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("cacheControl");
    QTest::newRow("image") << kImagePath.toUtf8() << QByteArray("image/png")
                           << QByteArray("public, max-age=3600");
    QTest::newRow("manifest") << QByteArray("/manifest.json")
                              << QByteArray("application/json; charset=utf-8")
                              << QByteArray("no-cache");
    QTest::newRow("translation") << QByteArray("/locales/de.json")
                                 << QByteArray("application/json; charset=utf-8")
                                 << QByteArray("no-cache");
}

void TestDataService::describesEachFileType() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, cacheControl);
    const RawResponse response = request("GET", target);
    QCOMPARE(response.status, 200);
    QCOMPARE(response.headers.value("content-type"), contentType);
    QCOMPARE(response.headers.value("cache-control"), cacheControl);
    QCOMPARE(response.headers.value("x-content-type-options"), QByteArray("nosniff"));
}

void TestDataService::answersConditionalRequests_data() {
    QTest::addColumn<QByteArray>("ifNoneMatch"); // "TAG" stands for the file's current tag
    QTest::addColumn<int>("status");
    QTest::newRow("current tag") << QByteArray("TAG") << 304;
    QTest::newRow("weak form of the tag") << QByteArray("W/TAG") << 304;
    QTest::newRow("tag in a list") << QByteArray("\"stale\", TAG") << 304;
    QTest::newRow("any") << QByteArray("*") << 304;
    QTest::newRow("another tag") << QByteArray("\"stale\"") << 200;
    QTest::newRow("tag without quotes") << QByteArray("UNQUOTED") << 200;
}

void TestDataService::answersConditionalRequests() {
    QFETCH(QByteArray, ifNoneMatch);
    QFETCH(int, status);
    const QByteArray tag = request("GET", kImagePath.toUtf8()).headers.value("etag");
    QVERIFY(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 2);
    const QByteArray header =
        ifNoneMatch.replace("UNQUOTED", tag.mid(1, tag.size() - 2)).replace("TAG", tag);

    const RawResponse response =
        request("GET", kImagePath.toUtf8(), "If-None-Match: " + header + "\r\n");
    QCOMPARE(response.status, status);
    QCOMPARE(response.headers.value("etag"), tag);
    QCOMPARE(response.headers.value("cache-control"), QByteArray("public, max-age=3600"));
    QCOMPARE(response.body.isEmpty(), status == 304);
}

void TestDataService::aChangedFileGetsANewTag() {
    const QString path = root + "/emojis/changing.png";
    QVERIFY(writeFile(path, "first"));
    const QByteArray firstTag = request("GET", "/emojis/changing.png").headers.value("etag");
    QVERIFY(writeFile(path, "second"));

    const RawResponse response =
        request("GET", "/emojis/changing.png", "If-None-Match: " + firstTag + "\r\n");
    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, QByteArray("second"));
    QVERIFY(response.headers.value("etag") != firstTag);
}

void TestDataService::negotiatesTheManifestEncoding_data() {
    QTest::addColumn<QByteArray>("acceptEncoding");
    QTest::addColumn<QByteArray>("coding");
    QTest::newRow("gzip") << QByteArray("gzip") << QByteArray("gzip");
    QTest::newRow("br") << QByteArray("br") << QByteArray("br");
    QTest::newRow("both, br preferred") << QByteArray("gzip, deflate, br") << QByteArray("br");
    QTest::newRow("br refused") << QByteArray("br;q=0, gzip") << QByteArray("gzip");
    QTest::newRow("gzip weighted higher")
        << QByteArray("br;q=0.2, gzip;q=0.8") << QByteArray("gzip");
    QTest::newRow("wildcard") << QByteArray("*") << QByteArray("br");
    QTest::newRow("wildcard without br") << QByteArray("br;q=0, *") << QByteArray("gzip");
    QTest::newRow("upper-case token") << QByteArray("GZIP") << QByteArray("gzip");
    QTest::newRow("identity only") << QByteArray("identity") << QByteArray();
    QTest::newRow("everything refused") << QByteArray("gzip;q=0, br;q=0") << QByteArray();
    QTest::newRow("no header") << QByteArray() << QByteArray();
}

void TestDataService::negotiatesTheManifestEncoding() {
    QFETCH(QByteArray, acceptEncoding);
    QFETCH(QByteArray, coding);
    const QByteArray manifest = readFile(root + "/manifest.json");
    const QByteArray header =
        acceptEncoding.isNull() ? QByteArray() : "Accept-Encoding: " + acceptEncoding + "\r\n";

    const RawResponse response = request("GET", "/manifest.json", header);
    QCOMPARE(response.status, 200);
    QCOMPARE(response.headers.value("content-encoding"), coding);
    QCOMPARE(response.headers.value("vary"), QByteArray("Accept-Encoding"));
    QCOMPARE(response.headers.value("etag").endsWith("-" + coding + "\""), !coding.isEmpty());
    if (coding.isEmpty()) {
        QCOMPARE(response.body, manifest);
    } else {
        QVERIFY(response.body.size() < manifest.size() / 2);
    }
    if (coding == "gzip") {
        QCOMPARE(gunzip(response.body), manifest);
    }
}

// Qt asks for its compressed codings itself (br first when it has it) and decodes the body.
void TestDataService::qtClientReceivesTheManifestDecoded() {
    QNetworkAccessManager manager;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/manifest.json").arg(port));
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(!reply->rawHeader("Content-Encoding").isEmpty());
    QCOMPARE(reply->readAll(), readFile(root + "/manifest.json"));
}

void TestDataService::logsOneLinePerRequest() {
    request("GET", "/emojis/never-published.png");
    request("HEAD", "/manifest.json");
    request("DELETE", "/manifest.json");
    request("GET", "/line%0Abreak");
    QVERIFY(waitForOutput("GET /emojis/never-published.png 404\n"));
    QVERIFY(waitForOutput("HEAD /manifest.json 200\n"));
    QVERIFY(waitForOutput("DELETE /manifest.json 405\n"));
    QVERIFY(waitForOutput("GET /line%0Abreak 404\n"));
}

void TestDataService::servesOneBoundedRange_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QByteArray>("ifRange"); // "TAG" stands for the file's current tag
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QByteArray overlapping = "bytes=0-1";
    QByteArray disjoint = "bytes=0-0";
    for (int i = 1; i < 50; ++i) {
        overlapping += "," + QByteArray::number(2 * i - 1) + "-" + QByteArray::number(2 * i + 1);
        disjoint += "," + QByteArray::number(2 * i) + "-" + QByteArray::number(2 * i);
    }
    const QByteArray unsatisfiable = "bytes */100";
    QTest::newRow("first bytes") << QByteArray("bytes=0-9") << QByteArray() << 206
                                 << QByteArray("bytes 0-9/100");
    QTest::newRow("to the end") << QByteArray("bytes=90-") << QByteArray() << 206
                                << QByteArray("bytes 90-99/100");
    QTest::newRow("suffix") << QByteArray("bytes=-5") << QByteArray() << 206
                            << QByteArray("bytes 95-99/100");
    QTest::newRow("last byte beyond the end")
        << QByteArray("bytes=95-500") << QByteArray() << 206 << QByteArray("bytes 95-99/100");
    QTest::newRow("suffix longer than the file")
        << QByteArray("bytes=-500") << QByteArray() << 206 << QByteArray("bytes 0-99/100");
    QTest::newRow("adjacent ranges merged")
        << QByteArray("bytes=10-19, 0-9") << QByteArray() << 206 << QByteArray("bytes 0-19/100");
    QTest::newRow("overlapping ranges merged") << QByteArray("bytes=50-59,0-9,5-55") << QByteArray()
                                               << 206 << QByteArray("bytes 0-59/100");
    QTest::newRow("the whole file 2,600 times")
        << "bytes=0-" + QByteArray(",0-").repeated(2599) << QByteArray() << 206
        << QByteArray("bytes 0-99/100");
    QTest::newRow("a chain of overlapping ranges")
        << overlapping << QByteArray() << 206 << QByteArray("bytes 0-99/100");
    QTest::newRow("unsatisfiable ranges dropped")
        << QByteArray("bytes=200-300,0-1") << QByteArray() << 206 << QByteArray("bytes 0-1/100");
    QTest::newRow("disjoint ranges: the whole file")
        << disjoint << QByteArray() << 200 << QByteArray();
    QTest::newRow("only beyond the end")
        << QByteArray("bytes=100-") << QByteArray() << 416 << unsatisfiable;
    QTest::newRow("empty suffix") << QByteArray("bytes=-0") << QByteArray() << 416 << unsatisfiable;
    QTest::newRow("If-Range with the current tag")
        << QByteArray("bytes=0-9") << QByteArray("TAG") << 206 << QByteArray("bytes 0-9/100");
    QTest::newRow("If-Range with an old tag")
        << QByteArray("bytes=0-9") << QByteArray("\"stale\"") << 200 << QByteArray();
    QTest::newRow("If-Range with a date")
        << QByteArray("bytes=0-9") << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << 200
        << QByteArray();
}

// No answer is larger than the file, however many ranges the request names.
void TestDataService::servesOneBoundedRange() {
    QFETCH(QByteArray, range);
    QFETCH(QByteArray, ifRange);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    const QByteArray file = readFile(root + kRangesPath);
    QByteArray headers = "Range: " + range + "\r\n";
    if (!ifRange.isEmpty()) {
        const QByteArray tag = request("GET", kRangesPath).headers.value("etag");
        headers += "If-Range: " + ifRange.replace("TAG", tag) + "\r\n";
    }

    const RawResponse response = request("GET", kRangesPath, headers);
    QCOMPARE(response.status, status);
    QCOMPARE(response.headers.value("content-range"), contentRange);
    const QByteArray expected = status == 206   ? partNamedBy(file, contentRange)
                                : status == 200 ? file
                                                : QByteArray();
    QCOMPARE(response.body, expected);
    QCOMPARE(response.headers.value("content-length").toLongLong(), expected.size());
    QCOMPARE(response.headers.value("accept-ranges"), QByteArray("bytes"));
}

void TestDataService::aSecondServiceCannotTakeThePort() {
    QProcess second;
    second.start(program, {"--root", root, "--port", QString::number(port)});
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    const QString error = QString::fromUtf8(second.readAllStandardError());
    QVERIFY2(error.contains(
                 QStringLiteral("cannot listen on 127.0.0.1:%1: Address already in use").arg(port)),
             qPrintable(error));
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QCOMPARE(request("GET", "/manifest.json").status, 200);
}

void TestDataService::slowClientsAreCutOffWithoutDelayingOthers_data() {
    QTest::addColumn<QByteArray>("opening");
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("keptOpen"); // of the 40, once all were admitted
    // From the address of the normal requests: its oldest connections make room for newer ones.
    QTest::newRow("trickling a byte at a time, one address")
        << QByteArray("GET /manifest.json HTTP/1.1\r\nX-Slow: ") << 1 << 16;
    QTest::newRow("sending nothing, an address each")
        << QByteArray() << kSlowClients << kSlowClients;
}

// Each slow connection would hold a worker thread of the service, and a per-read timeout alone
// never ends a trickle.
void TestDataService::slowClientsAreCutOffWithoutDelayingOthers() {
    QFETCH(QByteArray, opening);
    QFETCH(int, addresses);
    QFETCH(int, keptOpen);
    QElapsedTimer attack;
    attack.start();
    const Sockets slow = openSlowConnections(port, opening, addresses);
    QTRY_COMPARE(openCount(slow), keptOpen);

    while (openCount(slow) > 0 && attack.elapsed() < kRequestDeadlineMs + 1000) {
        if (!opening.isEmpty()) {
            trickle(slow);
        }
        QElapsedTimer answer;
        answer.start();
        QCOMPARE(request("GET", kImagePath.toUtf8()).status, 200);
        QVERIFY2(answer.elapsed() < 1000, qPrintable(QString::number(answer.elapsed())));
        QTest::qWait(200);
    }
    QCOMPARE(openCount(slow), 0);
    QVERIFY2(attack.elapsed() > kRequestDeadlineMs - 500,
             qPrintable(QString::number(attack.elapsed())));
}

// The deadline runs from the end of the previous answer, and bytes read ahead are the next request.
void TestDataService::eachRequestOnAConnectionHasItsOwnDeadline() {
    const QByteArray head = "HEAD /manifest.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(socket.waitForConnected(5000));
    QByteArray received;
    socket.write(head + head);
    QVERIFY(waitForResponses(socket, 2, received));
    for (int expected = 3; expected <= 4; ++expected) {
        QTest::qWait(kRequestDeadlineMs * 11 / 20);
        socket.write(head);
        QVERIFY(waitForResponses(socket, expected, received));
    }
    QCOMPARE(received.count("HTTP/1.1 200 OK\r\n"), 4);
}

RawResponse TestDataService::request(const QByteArray& method, const QByteArray& target,
                                     const QByteArray& extraHeaders) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    const QByteArray end = extraHeaders.contains("\r\n\r\n") ? "" : "\r\n";
    socket.write(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                 extraHeaders + end);
    QByteArray raw;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) {
        raw += socket.readAll();
    }
    raw += socket.readAll();
    return parseResponse(raw);
}

bool TestDataService::waitForOutput(const QString& text, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!output.contains(text.toUtf8())) {
        if (deadline.hasExpired() || !service.waitForReadyRead(int(deadline.remainingTime()))) {
            output += service.readAllStandardOutput();
            return output.contains(text.toUtf8());
        }
        output += service.readAllStandardOutput();
    }
    return true;
}

void TestDataService::addLink(const QString& target, const QString& linkName) {
    QVERIFY(QFile::link(target, root + "/" + linkName));
}

MQ_TEST_GUILESS_MAIN(TestDataService)
#include "tst_DataService.moc"

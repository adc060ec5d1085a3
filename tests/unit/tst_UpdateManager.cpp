// The update check against a real HTTP server, the version order it relies on, and what the
// user is shown.
#include "common/LogCapture.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestEnvironment.h"

#include "Managers/SemanticVersion.h"
#include "Managers/UpdateAlertPresenter.h"
#include "Managers/UpdateManager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <optional>

using Kind = UpdateCheckResult::Kind;
Q_DECLARE_METATYPE(ScriptedResponse)
Q_DECLARE_METATYPE(Alert::Style)
Q_DECLARE_METATYPE(UpdateCheckResult::Kind)

namespace {

const QString feedPath = QStringLiteral("/update.json");
const QString defaultDownload = QStringLiteral("https://downloads.example.org/marblequill.deb");

QByteArray feedJson(const QString& version, const QString& downloadURL = defaultDownload,
                    const QString& notes = QStringLiteral("Faster search.")) {
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                     {QStringLiteral("releaseNotes"), notes},
                                     {QStringLiteral("downloadURL"), downloadURL}})
        .toJson();
}

UpdateFeed decodedFeed(const QString& version, const QString& downloadURL = defaultDownload,
                       const QString& notes = QStringLiteral("Faster search.")) {
    return UpdateFeed::decode(feedJson(version, downloadURL, notes)).value();
}

ScriptedResponse scripted(int status, const QByteArray& body, int delayMs = 0) {
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    response.delayMs = delayMs;
    return response;
}

std::optional<UpdateCheckResult> check(UpdateManager& manager) {
    auto result = std::make_shared<std::optional<UpdateCheckResult>>();
    manager.checkForUpdates([result](const UpdateCheckResult& found) { *result = found; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000))
        qWarning("no result within 10 s");
    return *result;
}

// What the presenter asked the user, and the answers it is given in turn.
struct AlertScript {
    QList<std::optional<int>> answers;
    QList<Alert> shown;
    QList<QUrl> opened;
    bool openSucceeds = true;
    bool packaged = false;

    UpdateAlertPresenter presenter() {
        return UpdateAlertPresenter(
            [this](const Alert& alert) {
                shown.append(alert);
                return answers.isEmpty() ? std::nullopt : answers.takeFirst();
            },
            [this](const QUrl& url) {
                opened.append(url);
                return openSucceeds;
            },
            packaged);
    }
};

UpdateCheckResult resultOfKind(const QString& kind) {
    if (kind == QLatin1String("upToDate"))
        return UpdateCheckResult::upToDate(QStringLiteral("1.4.0"), decodedFeed("1.4.0"));
    if (kind == QLatin1String("available"))
        return UpdateCheckResult::updateAvailable(QStringLiteral("1.4.0"), decodedFeed("1.5.0"));
    if (kind == QLatin1String("availableWithoutNotes"))
        return UpdateCheckResult::updateAvailable(QStringLiteral("1.4.0"),
                                                  decodedFeed("1.5.0", defaultDownload, {}));
    return UpdateCheckResult::failed(QStringLiteral("1.4.0"), QStringLiteral("The reason."));
}

} // namespace

class TestUpdateManager : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedHttpServer> server;
    std::optional<LogCapture> logged;

    UpdateManager::Environment environment(const QString& runningVersion,
                                           UpdateManager::CheckCompletion present = {}) {
        return UpdateManager::Environment{
            .feedURL = UpdateManager::feedURLBeside(server->baseUrl()),
            .runningVersion = runningVersion,
            .timeoutMs = 500,
            .presentResult = std::move(present),
        };
    }

private slots:
    void init() {
        server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(server->listen());
        logged.emplace();
    }

    void cleanup() { logged.reset(); }

    void versionsOrderBySemanticPrecedence_data() {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::addColumn<bool>("equal");
        QTest::newRow("missing parts are zero") << "1.2"
                                                << "1.2.0" << true;
        QTest::newRow("any number of parts") << "1"
                                             << "1.0.0.0" << true;
        QTest::newRow("build metadata ignored") << "1.0.0+build.7"
                                                << "1.0.0+build.8" << true;
        QTest::newRow("numbers, not text") << "1.9.0"
                                           << "1.10.0" << false;
        QTest::newRow("major first") << "1.99.99"
                                     << "2.0.0" << false;
        QTest::newRow("longer and larger") << "1.2"
                                           << "1.2.0.1" << false;
        QTest::newRow("pre-release before release") << "1.0.0-rc.1"
                                                    << "1.0.0" << false;
        QTest::newRow("pre-release after older release") << "0.9.9"
                                                         << "1.0.0-alpha" << false;
        QTest::newRow("shorter pre-release first") << "1.0.0-alpha"
                                                   << "1.0.0-alpha.1" << false;
        QTest::newRow("number before word") << "1.0.0-alpha.1"
                                            << "1.0.0-alpha.beta" << false;
        QTest::newRow("pre-release numbers") << "1.0.0-beta.2"
                                             << "1.0.0-beta.11" << false;
        QTest::newRow("pre-release words") << "1.0.0-beta"
                                           << "1.0.0-rc" << false;
        QTest::newRow("beyond 64 bits") << "1.0.0-rc.18446744073709551616"
                                        << "1.0.0-rc.184467440737095516160" << false;
    }

    void versionsOrderBySemanticPrecedence() {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        QFETCH(bool, equal);
        const auto a = SemanticVersion::parse(lower);
        const auto b = SemanticVersion::parse(higher);
        QVERIFY(a && b);
        QCOMPARE(*a == *b, equal);
        QCOMPARE(*a < *b, !equal);
        QCOMPARE(*b > *a, !equal);
        QVERIFY(*b >= *a);
    }

    void textsThatAreNoVersionAreRejected_data() {
        QTest::addColumn<QString>("text");
        for (const char* text : {"", "1.", ".1", "1..2", "v1.2", "1.2.x", " 1.2", "1.2.3-",
                                 "1.2.3-a..b", "1.2.3+", "1.2.3-rc.ä", "99999999999999999999"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void textsThatAreNoVersionAreRejected() {
        QFETCH(QString, text);
        QVERIFY(!SemanticVersion::parse(text));
    }

    void feedLivesBesideTheCatalogue_data() {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("feed");
        QTest::newRow("host only") << "http://127.0.0.1:8765"
                                   << "http://127.0.0.1:8765/update.json";
        QTest::newRow("folder") << "https://cdn.example.org/emoji"
                                << "https://cdn.example.org/emoji/update.json";
        QTest::newRow("folder with slash") << "https://cdn.example.org/emoji/"
                                           << "https://cdn.example.org/emoji/update.json";
    }

    void feedLivesBesideTheCatalogue() {
        QFETCH(QString, catalogue);
        QFETCH(QString, feed);
        QCOMPARE(UpdateManager::feedURLBeside(QUrl(catalogue)), QUrl(feed));
    }

    void checkComparesTheFeedWithTheRunningVersion_data() {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("published");
        QTest::addColumn<Kind>("expected");
        QTest::newRow("newer patch") << "1.2.0"
                                     << "1.2.1" << Kind::UpdateAvailable;
        QTest::newRow("newer minor, two digits") << "1.9.0"
                                                 << "1.10.0" << Kind::UpdateAvailable;
        QTest::newRow("newer, longer") << "1.2"
                                       << "1.2.0.1" << Kind::UpdateAvailable;
        QTest::newRow("release of running pre-release") << "2.0.0-beta.3"
                                                        << "2.0.0" << Kind::UpdateAvailable;
        QTest::newRow("equal") << "1.2.0"
                               << "1.2.0" << Kind::UpToDate;
        QTest::newRow("equal, shorter") << "1.2.0"
                                        << "1.2" << Kind::UpToDate;
        QTest::newRow("older") << "2.0.0"
                               << "1.9.9" << Kind::UpToDate;
        QTest::newRow("pre-release of running") << "2.0.0"
                                                << "2.0.0-rc.1" << Kind::UpToDate;
    }

    void checkComparesTheFeedWithTheRunningVersion() {
        QFETCH(QString, running);
        QFETCH(QString, published);
        QFETCH(Kind, expected);
        server->route(feedPath, scripted(200, feedJson(published)));
        UpdateManager manager(environment(running));

        const auto result = check(manager);
        QVERIFY(result);
        QCOMPARE(result->kind(), expected);
        QCOMPARE(result->runningVersion(), running);
        QVERIFY(result->feed());
        QCOMPARE(result->feed()->version.toString(), published);
        QCOMPARE(result->feed()->releaseNotes, QStringLiteral("Faster search."));
        QCOMPARE(result->feed()->downloadURL, QUrl(defaultDownload));
        QCOMPARE(server->requestCount(feedPath), 1);
        QVERIFY(logged->lines().isEmpty());
    }

    void unusableFeedsFailWithTheReason_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("reason");
        const auto ok = [](const QByteArray& body) { return scripted(200, body); };
        const QString malformed = QStringLiteral("is malformed: ");
        QTest::newRow("not JSON") << true << ok("<html>update</html>") << malformed + "not JSON";
        QTest::newRow("empty body") << true << ok("") << malformed + "not JSON";
        QTest::newRow("not an object") << true << ok("[\"1.2.0\"]") << "not a JSON object";
        QTest::newRow("no version")
            << true << ok("{\"downloadURL\": \"https://a.example/\"}") << "\"version\" is missing";
        QTest::newRow("version not text")
            << true << ok("{\"version\": 2, \"downloadURL\": \"https://a.example/\"}")
            << "\"version\" is not a string";
        QTest::newRow("version not a version")
            << true << ok(feedJson(QStringLiteral("two"))) << "\"two\" is not a version number";
        QTest::newRow("no download address")
            << true << ok("{\"version\": \"9.0\"}") << "\"downloadURL\" is missing";
        QTest::newRow("relative download address")
            << true << ok(feedJson(QStringLiteral("9.0"), QStringLiteral("marblequill.deb")))
            << "\"marblequill.deb\" is not an absolute address";
        QTest::newRow("notes not text")
            << true
            << ok("{\"version\": \"9.0\", \"downloadURL\": \"https://a.example/\", "
                  "\"releaseNotes\": [\"a\"]}")
            << "\"releaseNotes\" is not a string";
        QTest::newRow("HTTP 404") << true << scripted(404, "gone")
                                  << "answered with HTTP status 404";
        QTest::newRow("HTTP 500") << true << scripted(500, feedJson("9.0"))
                                  << "answered with HTTP status 500";
        ScriptedResponse cutOff = scripted(200, feedJson("9.0"));
        cutOff.cutOff = true;
        QTest::newRow("cut off") << true << cutOff << "could not be reached";
        ScriptedResponse stalled = scripted(200, feedJson("9.0"));
        stalled.neverEnds = true;
        QTest::newRow("stalled") << true << stalled << "could not be reached";
        QTest::newRow("nothing listening") << false << ScriptedResponse{} << "could not be reached";
    }

    void unusableFeedsFailWithTheReason() {
        QFETCH(bool, reachable);
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, reason);
        server->route(feedPath, response);
        UpdateManager::Environment env = environment(QStringLiteral("1.0.0"));
        if (!reachable)
            env.feedURL = UpdateManager::feedURLBeside(ScriptedHttpServer::unreachableURL());
        UpdateManager manager(env);

        const auto result = check(manager);
        QVERIFY(result);
        QCOMPARE(result->kind(), Kind::Failed);
        QVERIFY(!result->feed());
        QVERIFY2(result->failureReason().contains(reason), qPrintable(result->failureReason()));
        QVERIFY(result->failureReason().contains(env.feedURL.toDisplayString()));
        QCOMPARE(logged->lines(),
                 QStringList{"UpdateManager: Update check failed: " + result->failureReason()});
    }

    void releaseNotesMayBeLeftOut() {
        const auto feed =
            UpdateFeed::decode("{\"version\": \"2.1\", \"downloadURL\": \"https://a.example/\"}");
        QVERIFY(feed.isSuccess());
        QCOMPARE(feed.value().version.toString(), QStringLiteral("2.1"));
        QCOMPARE(feed.value().releaseNotes, QString());
    }

    void runningVersionThatIsNoVersionFailsWithoutARequest() {
        server->route(feedPath, scripted(200, feedJson("9.0")));
        UpdateManager manager(environment(QString()));
        const auto result = check(manager);
        QVERIFY(result);
        QCOMPARE(result->kind(), Kind::Failed);
        QCOMPARE(result->failureReason(),
                 QStringLiteral("The running version \"\" is not a version number."));
        QCOMPARE(server->requestCount(), 0);
    }

    void userCheckGivesOneAnswerPerClick() {
        server->route(feedPath, scripted(200, feedJson("9.0"), 300));
        QList<UpdateCheckResult> presented;
        UpdateManager manager(environment(
            QStringLiteral("1.0"), [&](const UpdateCheckResult& r) { presented.append(r); }));

        manager.checkForUpdates();
        manager.checkForUpdates();
        QVERIFY(manager.isUserCheckRunning());
        QTRY_COMPARE_WITH_TIMEOUT(presented.size(), 1, 10000);
        QCOMPARE(presented.first().kind(), Kind::UpdateAvailable);
        QVERIFY(!manager.isUserCheckRunning());
        QTest::qWait(400);
        QCOMPARE(presented.size(), 1);
        QCOMPARE(server->requestCount(feedPath), 1);

        manager.checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(presented.size(), 2, 10000);
        QCOMPARE(server->requestCount(feedPath), 2);
    }

    // nginx and Apache send Last-Modified and no Cache-Control by default: a cache that guesses
    // a lifetime from them would answer "up to date" for days after a release.
    void checkAsksTheServerEvenWhenTheCachedFeedLooksFresh() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto servedAt = [&](const QString& version) {
            ScriptedResponse response = scripted(200, feedJson(version));
            response.headers = {
                {"Date", QLocale::c().toString(now, u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1()},
                {"Last-Modified",
                 QLocale::c()
                     .toString(now.addDays(-60), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'")
                     .toLatin1()},
                {"Content-Type", "application/json"}};
            return response;
        };
        server->route(feedPath, servedAt(QStringLiteral("1.4.0")));
        UpdateManager manager(environment(QStringLiteral("1.4.0")));
        const auto first = check(manager);
        QVERIFY(first);
        QCOMPARE(first->kind(), Kind::UpToDate);

        server->route(feedPath, servedAt(QStringLiteral("1.5.0")));
        const auto second = check(manager);
        QVERIFY(second);
        QCOMPARE(second->kind(), Kind::UpdateAvailable);
        QCOMPARE(second->feed()->version.toString(), QStringLiteral("1.5.0"));
        QCOMPARE(server->requestCount(feedPath), 2);
    }

    void presenterTellsWhatTheCheckFound_data() {
        QTest::addColumn<bool>("packaged");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Alert::Style>("style");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("information");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("up to date")
            << false << "upToDate" << Alert::Style::Informational << "You're up to date!"
            << "Marblequill 1.4.0 is the newest version available." << QStringList{"OK"};
        QTest::newRow("newer version")
            << false << "available" << Alert::Style::Informational
            << "A new version of Marblequill is available!"
            << "Marblequill 1.5.0 is now available; you have 1.4.0.\n\nRelease notes:\nFaster "
               "search."
            << QStringList{"Download", "Later"};
        QTest::newRow("newer version without notes")
            << false << "availableWithoutNotes" << Alert::Style::Informational
            << "A new version of Marblequill is available!"
            << "Marblequill 1.5.0 is now available; you have 1.4.0."
            << QStringList{"Download", "Later"};
        QTest::newRow("failed")
            << false << "failed" << Alert::Style::Warning << "Update check failed"
            << "Marblequill could not find out whether a newer version exists.\n\nThe reason."
            << QStringList{"OK"};
        // The package manager brings a packaged copy's updates: its alerts say so, and offer
        // nothing to download.
        QTest::newRow("packaged, up to date")
            << true << "upToDate" << Alert::Style::Informational << "You're up to date!"
            << "Marblequill 1.4.0 is the newest version available.\n\nThis copy was installed by "
               "the system's package manager, which brings its updates."
            << QStringList{"OK"};
        QTest::newRow("packaged, newer version")
            << true << "available" << Alert::Style::Informational
            << "A new version of Marblequill is available!"
            << "Marblequill 1.5.0 is now available; you have 1.4.0.\n\nThis copy was installed by "
               "the system's package manager, which brings its updates.\n\nRelease "
               "notes:\nFaster search."
            << QStringList{"OK"};
        QTest::newRow("packaged, failed")
            << true << "failed" << Alert::Style::Warning << "Update check failed"
            << "Marblequill could not find out whether a newer version exists.\n\nThis copy was "
               "installed by the system's package manager, which brings its updates.\n\nThe "
               "reason."
            << QStringList{"OK"};
    }

    void presenterTellsWhatTheCheckFound() {
        QFETCH(bool, packaged);
        QFETCH(QString, kind);
        QFETCH(Alert::Style, style);
        QFETCH(QString, message);
        QFETCH(QString, information);
        QFETCH(QStringList, buttons);
        AlertScript script;
        script.packaged = packaged;
        script.answers = {0};
        script.presenter().present(resultOfKind(kind));
        QCOMPARE(script.shown.size(), 1);
        QCOMPARE(script.shown.first().alertStyle(), style);
        QCOMPARE(script.shown.first().messageText(), message);
        QCOMPARE(script.shown.first().informativeText(), information);
        QCOMPARE(script.shown.first().buttonTitles(), buttons);
        // Only the download button of a newer version opens anything.
        QCOMPARE(script.opened.size(),
                 !packaged && kind.startsWith(QLatin1String("available")) ? 1 : 0);
    }

    void downloadOpensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("openSucceeds");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("complaint");
        const QString refused = QStringLiteral("opens only http and https addresses");
        QTest::newRow("https") << defaultDownload << 0 << true << true << QString();
        QTest::newRow("http") << "http://downloads.example.org/x.deb" << 0 << true << true
                              << QString();
        QTest::newRow("later") << defaultDownload << 1 << true << false << QString();
        QTest::newRow("closed") << defaultDownload << -1 << true << false << QString();
        QTest::newRow("file") << "file:///usr/bin/xterm" << 0 << true << false << refused;
        QTest::newRow("javascript") << "javascript:alert(1)" << 0 << true << false << refused;
        QTest::newRow("smb") << "smb://server/share/setup.exe" << 0 << true << false << refused;
        QTest::newRow("web scheme without host") << "https:/x.deb" << 0 << true << false << refused;
        QTest::newRow("nothing opens it")
            << defaultDownload << 0 << false << true
            << "No application could open the download address.\n\n" + defaultDownload;
    }

    void downloadOpensOnlyWebAddresses() {
        QFETCH(QString, address);
        QFETCH(int, answer);
        QFETCH(bool, openSucceeds);
        QFETCH(bool, opened);
        QFETCH(QString, complaint);
        AlertScript script;
        script.answers = {answer < 0 ? std::nullopt : std::optional<int>(answer)};
        script.openSucceeds = openSucceeds;
        script.presenter().present(
            UpdateCheckResult::updateAvailable(QStringLiteral("1.0"), decodedFeed("2.0", address)));

        QCOMPARE(script.opened, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        QCOMPARE(script.shown.size(), complaint.isEmpty() ? 1 : 2);
        if (!complaint.isEmpty()) {
            QCOMPARE(script.shown.last().messageText(),
                     QStringLiteral("Download address not opened"));
            QVERIFY2(script.shown.last().informativeText().contains(complaint),
                     qPrintable(script.shown.last().informativeText()));
        }
    }

    // The alert takes a text for markup when it looks like markup before its first line break.
    void wordsFromTheFeedAreNeverMarkup_data() {
        QTest::addColumn<QByteArray>("feed");
        const QString link = QStringLiteral("<a href=\"file:///usr/bin/xterm\">Read more</a>");
        QTest::newRow("notes with a link") << feedJson("9.0", defaultDownload, link);
        QTest::newRow("notes as a document")
            << feedJson("9.0", defaultDownload, "<!DOCTYPE html><html><body>" + link);
        QTest::newRow("version with markup") << feedJson("<b>9</b>");
        QTest::newRow("address with markup") << feedJson("9.0", link);
        QTest::newRow("refused address with an entity")
            << feedJson("9.0", QStringLiteral("file:///tmp/&lt;b&gt;"));
    }

    void wordsFromTheFeedAreNeverMarkup() {
        QFETCH(QByteArray, feed);
        server->route(feedPath, scripted(200, feed));
        AlertScript script;
        script.answers = {0, 0};
        const UpdateAlertPresenter presenter = script.presenter();
        UpdateManager manager(environment(
            QStringLiteral("1.0"), [&](const UpdateCheckResult& r) { presenter.present(r); }));
        manager.checkForUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(!manager.isUserCheckRunning(), 10000);

        QVERIFY(!script.shown.isEmpty());
        for (const Alert& alert : script.shown) {
            QVERIFY2(!Qt::mightBeRichText(alert.messageText()), qPrintable(alert.messageText()));
            QVERIFY2(!Qt::mightBeRichText(alert.informativeText()),
                     qPrintable(alert.informativeText()));
        }
        QVERIFY(script.opened.isEmpty() || script.opened == QList<QUrl>{QUrl(defaultDownload)});
    }
};

MQ_TEST_GUILESS_MAIN(TestUpdateManager)
#include "tst_UpdateManager.moc"

#include "CatalogRoutes.h"
#include "LogCapture.h"
#include "ScriptedHttpServer.h"
#include "TestEnvironment.h"

#include "App/AppDelegate.h"
#include "App/MarblequillWindow.h"
#include "Managers/EmojiDataManager.h"
#include "Managers/TypeManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Input/InputPlatform.h"
#include "Views/EmojiGridViewController.h"
#include "doubles/TestAccessibility.h"
#include "doubles/TestDesktopPlatform.h"
#include "doubles/TestInputPlatform.h"
#include "doubles/TestTextTyping.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>

namespace {

const QString kBeforeChoosing = QStringLiteral("text the user copied earlier");

} // namespace

// How a chosen emoji reaches the user's application on each kind of session: typed straight
// where the system types text, pasted where it posts keys, and copied with a hint where it
// does neither.
class TestTypingRoutes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void typedTextLeavesTheClipboardAlone();
    void withoutAnyRouteTheEmojiIsCopiedWithAHint();
    void typingThatFailsAfterThePanelHidCopiesWithAHint();

private:
    void choose(const Emoji& emoji);

    ScriptedHttpServer server;
    std::shared_ptr<TestTextTyping> typing = std::make_shared<TestTextTyping>();
    std::shared_ptr<TestAccessibility> trust = std::make_shared<TestAccessibility>();
    std::unique_ptr<AppDelegate> app;
    Emoji emoji;
};

void TestTypingRoutes::initTestCase() {
    InputPlatform::Services services = TestInputPlatform::create()->backends();
    services.accessibility = trust;
    services.textTyping = typing;
    InputPlatform::install(std::make_unique<InputPlatform>(services));
    DesktopPlatform::install(TestDesktopPlatform::create());
    QVERIFY(server.listen());
    CatalogRoutes::serve(server, QStringLiteral(MQ_FIXTURES_DIR "/catalog-small"));
    EmojiDataManager::setSharedEnvironment(
        {server.baseUrl(), EmojiDataManager::defaultCacheDirectory()});
    LogCapture log;
    app = std::make_unique<AppDelegate>(CommandLineOptions({}));
    app->applicationDidFinishLaunching();
    QTRY_VERIFY_WITH_TIMEOUT(log.countStartingWith(QStringLiteral("[SearchManager] Index built")),
                             10000);
    emoji = EmojiDataManager::shared().manifest()->allEmojis().first();
}

void TestTypingRoutes::init() {
    QApplication::clipboard()->setText(kBeforeChoosing);
    app->window()->showAtMouseLocation();
    QTRY_VERIFY(app->window()->isVisible());
}

void TestTypingRoutes::cleanupTestCase() {
    app.reset();
}

void TestTypingRoutes::choose(const Emoji& chosen) {
    NotificationCenter::defaultCenter().post(
        EmojiGridViewController::emojiSelectedNotification, nullptr,
        {{QStringLiteral("emoji"), QVariant::fromValue(chosen)},
         {QStringLiteral("action"),
          QVariant::fromValue(EmojiSelectionAction(EmojiSelectionAction::type))}});
}

void TestTypingRoutes::typedTextLeavesTheClipboardAlone() {
    typing->setAvailable(true);
    trust->setTrusted(false);
    LogCapture log;
    choose(emoji);
    QVERIFY(!app->window()->isVisible());
    QTRY_COMPARE(typing->typedTexts(), QStringList{emoji.character});
    QTRY_VERIFY(log.countStartingWith(QStringLiteral("TypeManager: Typed '")));
    QCOMPARE(QApplication::clipboard()->text(), kBeforeChoosing);
    QCOMPARE(log.countStartingWith(QStringLiteral("TypeManager: typeUsingClipboard")), 0);
}

// The panel keeps the focus the clipboard needs, and stays until the hint can be read: well
// past the "Copied!" toast's own time.
void TestTypingRoutes::withoutAnyRouteTheEmojiIsCopiedWithAHint() {
    typing->setAvailable(false);
    trust->setTrusted(false);
    const qsizetype typedBefore = typing->typedTexts().size();
    LogCapture log;
    choose(emoji);
    QCOMPARE(log.lines().filter(QStringLiteral("[Marblequill] Copied instead of typing: ")),
             QStringList{QStringLiteral("[Marblequill] Copied instead of typing: ") +
                         trust->obstacle()});
    QCOMPARE(QApplication::clipboard()->text(), emoji.character);
    QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(
        QStringLiteral("org.nspasteboard.ConcealedType")));
    const QList<QLabel*> labels = app->window()->contentContainerView()->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("Copied. Paste with Ctrl+V") && label->isVisible();
    }));
    QTest::qWait(1500);
    QVERIFY(app->window()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!app->window()->isVisible(), 3000);
    QCOMPARE(typing->typedTexts().size(), typedBefore);
    QCOMPARE(log.countStartingWith(QStringLiteral("TypeManager: performTyping")), 0);
}

// The panel has gone when the failure is known: the hint shows on a window of its own, which
// takes neither the keyboard nor the mouse, and goes with it.
void TestTypingRoutes::typingThatFailsAfterThePanelHidCopiesWithAHint() {
    typing->setAvailable(true);
    typing->setFailing(true);
    LogCapture log;
    choose(emoji);
    QVERIFY(!app->window()->isVisible());
    const auto hintWindow = [this]() -> QWidget* {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const QList<QLabel*> labels = window->findChildren<QLabel*>();
            const bool hint = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
                return label->text() == QStringLiteral("Copied. Paste with Ctrl+V");
            });
            if (hint && window->isVisible() && window != app->window())
                return window;
        }
        return nullptr;
    };
    QTRY_VERIFY(hintWindow());
    QVERIFY(hintWindow()->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(hintWindow()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(log.lines().filter(QStringLiteral("[Marblequill] Copied instead of typing: ")),
             QStringList{QStringLiteral("[Marblequill] Copied instead of typing: the emoji did not "
                                        "reach the application")});
    QCOMPARE(log.countStartingWith(QStringLiteral("TypeManager: Typed '")), 0);
    QCOMPARE(QApplication::clipboard()->text(), emoji.character);
    QTest::qWait(1500);
    QVERIFY(hintWindow());
    QTRY_VERIFY_WITH_TIMEOUT(!hintWindow(), 3000);
    typing->setFailing(false);
}

MQ_TEST_MAIN(TestTypingRoutes)
#include "tst_TypingRoutes.moc"

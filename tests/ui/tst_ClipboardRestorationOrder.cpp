#include "TestEnvironment.h"
#include "support/PastingPlatforms.h"

#include "Managers/TypeManager.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "doubles/TestSyntheticEvents.h"

#include <QApplication>
#include <QClipboard>

#include <vector>

namespace {

const QString kCopiedEarlier = QStringLiteral("text the user copied earlier");
const QString kFirst = QStringLiteral("😀");
const QString kSecond = QStringLiteral("🇫🇷");

// Qt's clipboard, told by the test when the target application reads what was written last,
// as data control tells it on Wayland and selection requests on X11.
class ReadReportingPasteboard : public QtPasteboard {
public:
    bool seesReads() const override { return true; }
    void notifyOnNextRead(std::function<void()> callback, std::optional<quint64>) override {
        pendingReads.push_back(std::move(callback));
    }
    bool writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) override {
        pendingReads.clear();
        return QtPasteboard::writeItem(text, extraTypes);
    }
    bool setContents(const PasteboardContents& contents) override {
        pendingReads.clear();
        return QtPasteboard::setContents(contents);
    }
    // The target application reads the emoji.
    void read() {
        for (const std::function<void()>& callback : std::exchange(pendingReads, {}))
            callback();
    }

private:
    std::vector<std::function<void()>> pendingReads;
};

} // namespace

// A second choice that comes while the first paste waits for its read leaves the clipboard to
// the first until its restoration: the second then saves what the user had copied, not the
// first emoji, and the first restoration does not overwrite the second emoji.
class TestClipboardRestorationOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void secondChoiceWaitsForTheFirstRestoration();

private:
    std::shared_ptr<ReadReportingPasteboard> pasteboard =
        std::make_shared<ReadReportingPasteboard>();
    std::shared_ptr<TestSyntheticEvents> keys = std::make_shared<TestSyntheticEvents>();
};

void TestClipboardRestorationOrder::initTestCase() {
    PastingPlatforms::install(pasteboard, keys);
}

void TestClipboardRestorationOrder::secondChoiceWaitsForTheFirstRestoration() {
    QApplication::clipboard()->setText(kCopiedEarlier);
    std::vector<bool> outcomes;
    const auto record = [&](bool success) { outcomes.push_back(success); };
    TypeManager::shared().typeCharacter(kFirst, std::nullopt, nullptr, record);
    QTRY_COMPARE(keys->postedKeys().size(), size_t(1));

    // The first paste is still unread when the user chooses again.
    QTest::qWait(250);
    TypeManager::shared().typeCharacter(kSecond, std::nullopt, nullptr, record);
    QTest::qWait(200);
    QCOMPARE(keys->postedKeys().size(), size_t(1));
    QCOMPARE(QApplication::clipboard()->text(), kFirst);

    // Read late, still within the wait: the first comes out typed, the clipboard comes back,
    // and only then does the second go on it.
    pasteboard->read();
    QTRY_COMPARE(keys->postedKeys().size(), size_t(2));
    QCOMPARE(QApplication::clipboard()->text(), kSecond);
    pasteboard->read();
    QTRY_COMPARE(outcomes, (std::vector<bool>{true, true}));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), kCopiedEarlier, 3000);
    // Nothing later overwrites it.
    QTest::qWait(1200);
    QCOMPARE(QApplication::clipboard()->text(), kCopiedEarlier);
}

MQ_TEST_MAIN(TestClipboardRestorationOrder)
#include "tst_ClipboardRestorationOrder.moc"

#include "TestEnvironment.h"
#include "support/PastingPlatforms.h"

#include "Managers/DismissibleWindow.h"
#include "Managers/TypeManager.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "doubles/TestSyntheticEvents.h"

#include <QApplication>
#include <QClipboard>

namespace {

const QString kBeforeChoosing = QStringLiteral("text the user copied earlier");
const QString kEmoji = QStringLiteral("🧑🏽‍💻");

// Qt's clipboard, claiming or not that it takes writes only from the focused window.
class FocusBoundPasteboard : public QtPasteboard {
public:
    bool acceptsWritesOnlyWithFocus() const override { return focusBound; }
    bool focusBound = false;
};

// What was on the clipboard, and what had been pressed, when typing hid the picker.
class RecordingWindow : public DismissibleWindow {
public:
    explicit RecordingWindow(const TestSyntheticEvents& keys)
        : keys(keys) {}
    void dismiss() override {
        clipboardWhenHidden = QApplication::clipboard()->text();
        keysWhenHidden = keys.postedKeys().size();
    }
    const TestSyntheticEvents& keys;
    QString clipboardWhenHidden;
    size_t keysWhenHidden = 0;
};

} // namespace

// The paste through the clipboard writes the emoji while the picker still has the focus where
// the window system demands it, and after the picker has hidden elsewhere; either way Ctrl+V
// follows the hiding and the earlier contents come back.
class TestClipboardWriteOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void emojiIsWrittenBeforeOrAfterHiding_data();
    void emojiIsWrittenBeforeOrAfterHiding();

private:
    std::shared_ptr<FocusBoundPasteboard> pasteboard = std::make_shared<FocusBoundPasteboard>();
    std::shared_ptr<TestSyntheticEvents> keys = std::make_shared<TestSyntheticEvents>();
};

void TestClipboardWriteOrder::initTestCase() {
    PastingPlatforms::install(pasteboard, keys);
}

void TestClipboardWriteOrder::emojiIsWrittenBeforeOrAfterHiding_data() {
    QTest::addColumn<bool>("focusBound");
    QTest::addColumn<QString>("clipboardWhenHidden");
    QTest::newRow("writes only with the focus") << true << kEmoji;
    QTest::newRow("writes at any time") << false << kBeforeChoosing;
}

void TestClipboardWriteOrder::emojiIsWrittenBeforeOrAfterHiding() {
    QFETCH(bool, focusBound);
    QFETCH(QString, clipboardWhenHidden);
    pasteboard->focusBound = focusBound;
    QApplication::clipboard()->setText(kBeforeChoosing);
    const size_t keysBefore = keys->postedKeys().size();
    RecordingWindow window(*keys);
    std::optional<bool> pasted;
    TypeManager::shared().typeCharacter(kEmoji, std::nullopt, &window,
                                        [&](bool success) { pasted = success; });
    QCOMPARE(window.clipboardWhenHidden, clipboardWhenHidden);
    QCOMPARE(window.keysWhenHidden, keysBefore);
    QTRY_VERIFY(pasted.has_value());
    QVERIFY(*pasted);
    QCOMPARE(QApplication::clipboard()->text(), kEmoji);
    QCOMPARE(keys->postedKeys().size(), keysBefore + 1);
    QCOMPARE(keys->postedKeys().back(),
             (TestSyntheticEvents::PostedKey{VirtualKey::V, ModifierFlag::Command}));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), kBeforeChoosing, 3000);
}

MQ_TEST_MAIN(TestClipboardWriteOrder)
#include "tst_ClipboardWriteOrder.moc"

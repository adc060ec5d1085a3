// Typing into the applications people use, on the layouts they use, whatever the clipboard
// holds: each target (a GTK entry, a Qt line edit, terminals with and without a paste key)
// gets each emoji with each kind of clipboard, and the clipboard offers the same targets with
// the same bytes afterwards. One target per keyboard layout takes all its cells in a row.
// Editors whose Ctrl+V is not paste (GUI Emacs, gvim) get the emoji as key strokes instead.
#include "Managers/TypeManager.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11InputPlatform.h"

#include "LogCapture.h"
#include "TestEnvironment.h"
#include "support/EditorTarget.h"
#include "support/ForeignClipboardOwner.h"
#include "support/KeyboardLayout.h"
#include "support/PngFixture.h"
#include "support/TypingTarget.h"

#include <QApplication>
#include <QtTest>

#include <functional>

namespace {

const QStringList kEmoji{
    QStringLiteral("😀"),
    // Technologist: medium skin tone: person, tone, joiner, laptop.
    QStringLiteral("🧑🏽‍💻"),
    // Flag of France: two regional indicators.
    QStringLiteral("🇫🇷"),
};

struct EarlierCopy {
    QString name;
    std::function<bool(ForeignClipboardOwner&)> take;
};

const QList<EarlierCopy>& earlierCopies() {
    static const QList<EarlierCopy> copies{
        {QStringLiteral("text"),
         [](ForeignClipboardOwner& owner) {
             return owner.take(QStringLiteral("UTF8_STRING"), "the user's own words, caf\xC3\xA9");
         }},
        {QStringLiteral("image"),
         [](ForeignClipboardOwner& owner) {
             return owner.take(QStringLiteral("image/png"), PngFixture::noise(64, 48));
         }},
        // As a password manager copies a password.
        {QStringLiteral("concealed text"), [](ForeignClipboardOwner& owner) {
             return owner.takeAsQtApplication(
                 QStringLiteral("hunter2"),
                 {{QStringLiteral("x-kde-passwordManagerHint"), "secret"},
                  {QStringLiteral("org.nspasteboard.ConcealedType"), ""}});
         }}};
    return copies;
}

} // namespace

Q_DECLARE_METATYPE(TypingTarget::Kind)
Q_DECLARE_METATYPE(EditorTarget::Kind)

class TestTypingMatrix : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Terminals print what they get as UTF-8.
        qputenv("LC_ALL", "C.UTF-8");
        DesktopPlatform::install(X11DesktopPlatform::create());
        InputPlatform::install(X11InputPlatform::create());
    }
    void cleanupTestCase() { InputPlatform::uninstall(); }

    void everyEmojiArrivesAndTheClipboardStays_data() {
        addRows({TypingTarget::Kind::Zenity, TypingTarget::Kind::QtLineEdit,
                 TypingTarget::Kind::XTerm, TypingTarget::Kind::LXTerminal},
                {{"us", 0}, {"ru,us", 0}, {"ru,us", 1}, {"de", 0}}, &TypingTarget::nameOf);
    }

    void everyEmojiArrivesAndTheClipboardStays() {
        QFETCH(TypingTarget::Kind, kind);
        QFETCH(QString, layouts);
        QFETCH(int, group);
        KeyboardLayout layout;
        QVERIFY(layout.set(layouts));
        QVERIFY(layout.activate(group));
        TypingTarget target(kind);
        QVERIFY(target.isReady());
        TypeManager::shared().storeFrontmostApp();

        QString typed;
        for (const EarlierCopy& copy : earlierCopies()) {
            for (const QString& emoji : kEmoji) {
                const QString cell = copy.name + " on the clipboard, " + emoji;
                ForeignClipboardOwner owner;
                QVERIFY2(copy.take(owner), qPrintable(cell));
                const ForeignClipboardOwner::Offer before = ForeignClipboardOwner::offer();
                QVERIFY2(type(emoji), qPrintable(cell));
                typed += emoji;
                QTRY_VERIFY2_WITH_TIMEOUT(ForeignClipboardOwner::offer() == before,
                                          qPrintable(cell), 3000);
            }
        }
        QCOMPARE(target.received(typed), std::optional(typed));
    }

    void editorsGetExactlyTheEmoji_data() {
        addRows({EditorTarget::Kind::Emacs, EditorTarget::Kind::Gvim}, {{"us", 0}, {"ru,us", 0}},
                &EditorTarget::nameOf);
    }

    // Ctrl+V scrolls in Emacs and makes gvim's insert mode take the next key literally: a paste
    // there writes ^V into the user's file. The emoji are typed back to back, each the moment
    // the previous one is out, the same one again after another: the keys lent for one emoji
    // are taken back and lent again while the editor may still be reading the last ones.
    void editorsGetExactlyTheEmoji() {
        QFETCH(EditorTarget::Kind, kind);
        QFETCH(QString, layouts);
        QFETCH(int, group);
        if (!EditorTarget::isInstalled(kind))
            QSKIP(qPrintable(EditorTarget::nameOf(kind) +
                             " is not installed (scripts/install-deps.sh installs it)"));
        KeyboardLayout layout;
        QVERIFY(layout.set(layouts));
        QVERIFY(layout.activate(group));
        EditorTarget editor(kind);
        QVERIFY(editor.isReady());
        TypeManager::shared().storeFrontmostApp();

        QString typed;
        for (const QString& emoji : {kEmoji[0], kEmoji[1], kEmoji[0], kEmoji[1]}) {
            QVERIFY2(type(emoji), qPrintable(emoji));
            typed += emoji;
        }
        const std::optional<QString> received = editor.received(typed);
        QVERIFY(received);
        QVERIFY2(!received->contains(QChar(0x16)),
                 qPrintable("^V arrived: " + QString(*received).replace(QChar(0x16), "^V")));
        QCOMPARE(*received, typed);
    }

private:
    // A row for each target on each keyboard layout, with the layout group active.
    template <typename Kind>
    static void addRows(const QList<Kind>& kinds, const QList<std::pair<QString, int>>& layouts,
                        QString (*nameOf)(Kind)) {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        for (const auto& [layout, group] : layouts) {
            for (Kind kind : kinds) {
                const QString row =
                    QStringLiteral("%1, %2 group %3").arg(nameOf(kind), layout).arg(group);
                QTest::newRow(qPrintable(row)) << kind << layout << group;
            }
        }
    }

    // One attempt, until its completion.
    static bool type(const QString& emoji) {
        std::optional<bool> success;
        TypeManager::shared().typeCharacter(emoji, std::nullopt, nullptr,
                                            [&success](bool result) { success = result; });
        return QTest::qWaitFor([&] { return success.has_value(); }) && *success;
    }
};

MQ_TEST_MAIN(TestTypingMatrix)
#include "tst_TypingMatrix.moc"

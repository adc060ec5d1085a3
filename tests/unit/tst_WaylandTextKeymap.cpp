#include "TestEnvironment.h"

#include "Platform/Wayland/WaylandTextKeymap.h"

#include <set>
#include <xkbcommon/xkbcommon.h>

namespace {

// The text the keys of `keymap` type when pressed in order, read back the way a client does.
QString typedBy(const WaylandTextKeymap& keymap) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* compiled =
        xkb_keymap_new_from_buffer(context, keymap.keymap().constData(), keymap.keymap().size(),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    QString text;
    if (compiled) {
        xkb_state* state = xkb_state_new(compiled);
        for (const quint32 key : keymap.keys()) {
            const char32_t codePoint =
                xkb_keysym_to_utf32(xkb_state_key_get_one_sym(state, key + 8));
            text += QString::fromUcs4(&codePoint, 1);
        }
        xkb_state_unref(state);
        xkb_keymap_unref(compiled);
    } else {
        text = QStringLiteral("<keymap did not compile>");
    }
    xkb_context_unref(context);
    return text;
}

qsizetype distinctCodePoints(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    return qsizetype(std::set<uint>(codePoints.begin(), codePoints.end()).size());
}

} // namespace

class TestWaylandTextKeymap : public QObject {
    Q_OBJECT

private slots:
    void keysTypeTheText_data();
    void keysTypeTheText();
};

void TestWaylandTextKeymap::keysTypeTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one code point") << QStringLiteral("😀");
    QTest::newRow("skin tone and joiner") << QStringLiteral("🧑🏽‍💻");
    QTest::newRow("flag") << QStringLiteral("🇫🇷");
    QTest::newRow("repeated code points") << QStringLiteral("👨‍👩‍👧‍👦");
    QTest::newRow("keycap with ASCII base") << QStringLiteral("#️⃣");
    QTest::newRow("variation selector") << QStringLiteral("❤️");
}

// Each distinct code point gets one key, so a repeated one reuses its key.
void TestWaylandTextKeymap::keysTypeTheText() {
    QFETCH(QString, text);
    const WaylandTextKeymap keymap(text);
    QCOMPARE(typedBy(keymap), text);
    const std::set<quint32> keys(keymap.keys().begin(), keymap.keys().end());
    QCOMPARE(qsizetype(keys.size()), distinctCodePoints(text));
}

MQ_TEST_GUILESS_MAIN(TestWaylandTextKeymap)
#include "tst_WaylandTextKeymap.moc"

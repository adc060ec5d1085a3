#include "TestEnvironment.h"

#include "Platform/Wayland/WaylandTextKeymap.h"

#include <QFile>
#include <QRegularExpression>

#include <set>
#include <xkbcommon/xkbcommon.h>

namespace {

// The text the keys of each map type when pressed in order, read back the way a client does.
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

QString typedBy(const std::vector<WaylandTextKeymap>& keymaps) {
    QString text;
    for (const WaylandTextKeymap& keymap : keymaps)
        text += typedBy(keymap);
    return text;
}

// Every evdev code the kernel gives a key or button, from its own header.
std::set<quint32> kernelKeyCodes() {
    QFile header(QStringLiteral("/usr/include/linux/input-event-codes.h"));
    std::set<quint32> codes;
    if (!header.open(QIODevice::ReadOnly))
        return codes;
    static const QRegularExpression define(
        QStringLiteral(R"(^#define\s+(?:KEY|BTN)_\w+\s+(0x[0-9a-fA-F]+|\d+)\b)"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromLatin1(header.readAll());
    for (auto match = define.globalMatch(text); match.hasNext();)
        codes.insert(match.next().captured(1).toUInt(nullptr, 0));
    return codes;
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
    void noKeyIsARealKey_data();
    void noKeyIsARealKey();
};

void TestWaylandTextKeymap::keysTypeTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one code point") << QStringLiteral("😀");
    QTest::newRow("skin tone and joiner") << QStringLiteral("🧑🏽‍💻");
    QTest::newRow("flag") << QStringLiteral("🇫🇷");
    QTest::newRow("repeated code points") << QStringLiteral("👨‍👩‍👧‍👦");
    QTest::newRow("keycap with ASCII base") << QStringLiteral("#️⃣");
    QTest::newRow("variation selector") << QStringLiteral("❤️");
    // Eight distinct code points: more than one map's keys.
    QTest::newRow("kiss with two tones") << QStringLiteral("👩🏽‍❤️‍💋‍👨🏻");
    QTest::newRow("two sequences, repeats across maps")
        << QStringLiteral("👩🏽‍❤️‍💋‍👨🏻👩🏽");
}

// Each distinct code point of a map gets one key, so a repeated one reuses its key; a text with
// more distinct code points than a map has keys goes on in the next map.
void TestWaylandTextKeymap::keysTypeTheText() {
    QFETCH(QString, text);
    const std::vector<WaylandTextKeymap> keymaps = WaylandTextKeymap::forText(text);
    QCOMPARE(typedBy(keymaps), text);
    qsizetype keysInAll = 0;
    for (const WaylandTextKeymap& keymap : keymaps)
        keysInAll +=
            qsizetype(std::set<quint32>(keymap.keys().begin(), keymap.keys().end()).size());
    const qsizetype keysPerMap = qsizetype(WaylandTextKeymap::unassignedEvdevCodes.size());
    QCOMPARE(qsizetype(keymaps.size()), (distinctCodePoints(text) + keysPerMap - 1) / keysPerMap);
    QVERIFY(keysInAll >= distinctCodePoints(text));
    QVERIFY(keysInAll <= text.toUcs4().size());
}

void TestWaylandTextKeymap::noKeyIsARealKey_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one code point") << QStringLiteral("😀");
    QTest::newRow("more code points than one map has keys")
        << QStringLiteral("👩🏽‍❤️‍💋‍👨🏻");
}

// Clients see the key codes as physical keys: a browser made Escape of the first, and X clients
// under Xwayland get no code above 255.
void TestWaylandTextKeymap::noKeyIsARealKey() {
    QFETCH(QString, text);
    const std::set<quint32> realKeys = kernelKeyCodes();
    QVERIFY(realKeys.count(1) && realKeys.count(30));
    for (const WaylandTextKeymap& keymap : WaylandTextKeymap::forText(text)) {
        for (const quint32 key : keymap.keys()) {
            QVERIFY2(!realKeys.count(key), qPrintable(QString::number(key)));
            QVERIFY(key + 8 <= 255);
        }
    }
}

MQ_TEST_GUILESS_MAIN(TestWaylandTextKeymap)
#include "tst_WaylandTextKeymap.moc"

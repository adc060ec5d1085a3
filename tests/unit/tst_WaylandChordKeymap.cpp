#include "TestEnvironment.h"

#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/Wayland/WaylandChordKeymap.h"

#include <QStringList>

#include <xkbcommon/xkbcommon.h>

namespace {

// What a client makes of the chord: the keysym of its key with the modifier keys held, the
// modifiers it holds active, and whether the state the keyboard announces matches them.
struct Reading {
    QString keysym;
    QStringList activeModifiers;
    bool announcedMatchesHeld = false;
};

Reading readBack(const WaylandChordKeymap& chord) {
    Reading reading;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(context, chord.keymap().constData(), chord.keymap().size(),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
        xkb_state* state = xkb_state_new(keymap);
        for (const quint32 modifier : chord.modifierKeys())
            xkb_state_update_key(state, modifier + 8, XKB_KEY_DOWN);
        char name[64] = {};
        xkb_keysym_get_name(xkb_state_key_get_one_sym(state, chord.key() + 8), name, sizeof name);
        reading.keysym = QString::fromLatin1(name);
        for (const char* modifier :
             {XKB_MOD_NAME_CTRL, XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_ALT, XKB_MOD_NAME_LOGO}) {
            if (xkb_state_mod_name_is_active(state, modifier, XKB_STATE_MODS_EFFECTIVE) > 0)
                reading.activeModifiers << QString::fromLatin1(modifier);
        }
        reading.announcedMatchesHeld =
            xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED) == chord.modifierMask();
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return reading;
}

} // namespace

class TestWaylandChordKeymap : public QObject {
    Q_OBJECT

private slots:
    void chordReadsBackAsSent_data() {
        QTest::addColumn<int>("virtualKey");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QString>("keysym");
        QTest::addColumn<QStringList>("modifiers");
        QTest::newRow("paste") << int(VirtualKey::V) << quint64(ModifierFlag::Command)
                               << QStringLiteral("v") << QStringList{XKB_MOD_NAME_CTRL};
        QTest::newRow("terminal paste")
            << int(VirtualKey::V) << quint64(ModifierFlag::Command | ModifierFlag::Shift)
            << QStringLiteral("v") << QStringList{XKB_MOD_NAME_CTRL, XKB_MOD_NAME_SHIFT};
        QTest::newRow("Super and Alt")
            << int(VirtualKey::Space) << quint64(ModifierFlag::Control | ModifierFlag::Option)
            << QStringLiteral("space") << QStringList{XKB_MOD_NAME_ALT, XKB_MOD_NAME_LOGO};
        QTest::newRow("plain Return")
            << int(VirtualKey::Return) << quint64(0) << QStringLiteral("Return") << QStringList{};
    }

    // Toolkits match shortcuts on the modifiers they are told and the key's symbol.
    void chordReadsBackAsSent() {
        QFETCH(int, virtualKey);
        QFETCH(quint64, flags);
        QFETCH(QString, keysym);
        QFETCH(QStringList, modifiers);
        const std::optional<WaylandChordKeymap> chord =
            WaylandChordKeymap::forKey(quint16(virtualKey), flags);
        QVERIFY(chord);
        const Reading reading = readBack(*chord);
        QCOMPARE(reading.keysym, keysym);
        QCOMPARE(reading.activeModifiers, modifiers);
        QVERIFY(reading.announcedMatchesHeld);
    }

    void keyWithoutAKeyOfTheKeyboardIsRefused() {
        QVERIFY(!WaylandChordKeymap::forKey(VirtualKey::A, ModifierFlag::Command));
    }
};

MQ_TEST_GUILESS_MAIN(TestWaylandChordKeymap)
#include "tst_WaylandChordKeymap.moc"

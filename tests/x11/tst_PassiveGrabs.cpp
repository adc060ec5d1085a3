#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11PassiveGrabs.h"
#include "common/TestEnvironment.h"

#include <QtTest>

// Grabs on every modifier combination of a key that another client already holds with one
// combination: only that combination stays with the other client. A combination without Ctrl
// or Super is settled when set() returns; the refusal of a shortcut combination arrives later.
class PassiveGrabsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void contestedKeyLeavesTheOtherClientItsCombination_data();
    void contestedKeyLeavesTheOtherClientItsCombination();
    void releaseBeforeTheRefusalArrivesLeavesNothingBehind();

private:
    static constexpr xcb_keycode_t keycode = 38;
    static constexpr uint16_t keyboardModifiers =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    static constexpr uint16_t shortcutModifiers = XCB_MOD_MASK_CONTROL;

    static std::map<xcb_keycode_t, KeyGrabRequest> everyCombination() {
        return {{keycode, KeyGrabRequest{true, keyboardModifiers, shortcutModifiers, {}}}};
    }
    bool grabByOtherClient(uint16_t modifiers) {
        return !other->check(xcb_grab_key_checked(other->handle(), 0, other->root(), modifiers,
                                                  keycode, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC));
    }

    std::shared_ptr<X11Connection> other;
    std::shared_ptr<X11Connection> ours;
    std::unique_ptr<X11PassiveGrabs> grabs;
};

void PassiveGrabsTest::init() {
    other = X11Connection::open(QByteArray());
    ours = X11Connection::open(QByteArray());
    QVERIFY(other && ours);
    grabs = std::make_unique<X11PassiveGrabs>(ours);
}

void PassiveGrabsTest::cleanup() {
    grabs.reset();
    ours.reset();
    other.reset();
}

void PassiveGrabsTest::contestedKeyLeavesTheOtherClientItsCombination_data() {
    QTest::addColumn<uint16_t>("othersCombination");
    QTest::addColumn<bool>("settledAtOnce");
    QTest::newRow("alt") << uint16_t(XCB_MOD_MASK_1) << true;
    QTest::newRow("shift+lock") << uint16_t(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK) << true;
    QTest::newRow("ctrl") << uint16_t(XCB_MOD_MASK_CONTROL) << false;
}

void PassiveGrabsTest::contestedKeyLeavesTheOtherClientItsCombination() {
    QFETCH(uint16_t, othersCombination);
    QFETCH(bool, settledAtOnce);
    QVERIFY(grabByOtherClient(othersCombination));

    grabs->set(everyCombination());
    if (settledAtOnce)
        QVERIFY(!grabs->covers(keycode, othersCombination));
    else
        QTRY_VERIFY(!grabs->covers(keycode, othersCombination));
    for (uint16_t state = 0; state <= keyboardModifiers; ++state) {
        if ((state & ~keyboardModifiers) == 0 && state != othersCombination)
            QVERIFY2(grabs->covers(keycode, state), qPrintable(QString::number(state)));
    }
    // The other client's grab is intact: grabbing its combination again is still refused.
    QCOMPARE(ours->check(xcb_grab_key_checked(ours->handle(), 0, ours->root(), othersCombination,
                                              keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC)),
             std::optional<uint8_t>(XCB_ACCESS));
}

void PassiveGrabsTest::releaseBeforeTheRefusalArrivesLeavesNothingBehind() {
    QVERIFY(grabByOtherClient(XCB_MOD_MASK_CONTROL));
    grabs->set(everyCombination());
    grabs->set({});
    QTest::qWait(100);
    QVERIFY(!grabs->covers(keycode, 0));

    // Grabbed again, the key ends up as the first time, whatever refusals were still on their way.
    grabs->set(everyCombination());
    QTRY_VERIFY(!grabs->covers(keycode, XCB_MOD_MASK_CONTROL));
    QVERIFY(grabs->covers(keycode, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
}

MQ_TEST_GUILESS_MAIN(PassiveGrabsTest)
#include "tst_PassiveGrabs.moc"

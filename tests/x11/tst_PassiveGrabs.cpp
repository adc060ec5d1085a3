#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11PassiveGrabs.h"
#include "common/TestEnvironment.h"

#include <QtTest>

// Grabs on every modifier combination of a key that another client already holds with one
// combination: the refusal arrives later, and only that combination stays with the other client.
class PassiveGrabsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void contestedKeyLeavesTheOtherClientItsCombination();
    void releaseBeforeTheRefusalArrivesLeavesNothingBehind();

private:
    static constexpr xcb_keycode_t keycode = 38;
    static constexpr uint16_t othersCombination = XCB_MOD_MASK_1;
    static constexpr uint16_t keyboardModifiers =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

    static std::map<xcb_keycode_t, KeyGrabRequest> everyCombination() {
        return {{keycode, KeyGrabRequest{true, keyboardModifiers, {}}}};
    }

    std::shared_ptr<X11Connection> other;
    std::shared_ptr<X11Connection> ours;
    std::unique_ptr<X11PassiveGrabs> grabs;
};

void PassiveGrabsTest::init() {
    other = X11Connection::open(QByteArray());
    ours = X11Connection::open(QByteArray());
    QVERIFY(other && ours);
    QVERIFY(!other->check(xcb_grab_key_checked(other->handle(), 0, other->root(), othersCombination,
                                               keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    grabs = std::make_unique<X11PassiveGrabs>(ours);
}

void PassiveGrabsTest::cleanup() {
    grabs.reset();
    ours.reset();
    other.reset();
}

void PassiveGrabsTest::contestedKeyLeavesTheOtherClientItsCombination() {
    grabs->set(everyCombination());

    QTRY_VERIFY(!grabs->covers(keycode, othersCombination));
    const std::initializer_list<uint16_t> ourStates{0, XCB_MOD_MASK_SHIFT,
                                                    XCB_MOD_MASK_LOCK | XCB_MOD_MASK_1,
                                                    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1};
    for (uint16_t state : ourStates)
        QVERIFY2(grabs->covers(keycode, state), qPrintable(QString::number(state)));
    // The other client's grab is intact: grabbing its combination again is still refused.
    QCOMPARE(ours->check(xcb_grab_key_checked(ours->handle(), 0, ours->root(), othersCombination,
                                              keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC)),
             std::optional<uint8_t>(XCB_ACCESS));
}

void PassiveGrabsTest::releaseBeforeTheRefusalArrivesLeavesNothingBehind() {
    grabs->set(everyCombination());
    grabs->set({});
    QTest::qWait(100);
    QVERIFY(!grabs->covers(keycode, 0));

    // Grabbed again, the key ends up as the first time, whatever refusals were still on their way.
    grabs->set(everyCombination());
    QTRY_VERIFY(!grabs->covers(keycode, othersCombination));
    QVERIFY(grabs->covers(keycode, XCB_MOD_MASK_SHIFT));
}

MQ_TEST_GUILESS_MAIN(PassiveGrabsTest)
#include "tst_PassiveGrabs.moc"

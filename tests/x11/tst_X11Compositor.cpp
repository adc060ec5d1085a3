// The compositor as the X server shows it: one owns _NET_WM_CM_S<screen>, and KWin's blur effect,
// while loaded, announces itself with a property on the root window and blurs behind the windows
// that carry _KDE_NET_WM_BLUR_BEHIND_REGION. A second connection of the test plays KWin.
#include "Platform/X11/X11Compositor.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11WindowProperties.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QtTest>

namespace {

const char* const kBlurRegion = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// What a compositing manager does to the X server, undone when it goes.
class CompositorStandIn {
public:
    explicit CompositorStandIn(std::shared_ptr<X11Connection> connection)
        : connection(std::move(connection))
        , window(xcb_generate_id(this->connection->handle())) {
        xcb_create_window(this->connection->handle(), XCB_COPY_FROM_PARENT, window,
                          this->connection->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    ~CompositorStandIn() {
        announceBlur(false);
        xcb_destroy_window(connection->handle(), window);
        connection->flush();
    }

    void composite() {
        xcb_set_selection_owner(connection->handle(), window, atom("_NET_WM_CM_S0"),
                                XCB_CURRENT_TIME);
        connection->flush();
    }
    // As KWin announces a supported property: on the root window, of its own type, empty.
    void announceBlur(bool loaded) {
        const xcb_atom_t blur = atom(kBlurRegion);
        if (loaded)
            xcb_change_property(connection->handle(), XCB_PROP_MODE_REPLACE, connection->root(),
                                blur, blur, 8, 0, nullptr);
        else
            xcb_delete_property(connection->handle(), connection->root(), blur);
        connection->flush();
    }

private:
    xcb_atom_t atom(const char* name) { return X11WindowProperties(connection).atom(name); }

    std::shared_ptr<X11Connection> connection;
    xcb_window_t window;
};

// The blur request on `window` as a compositor reads it: type and length, none when absent.
std::optional<std::pair<xcb_atom_t, uint32_t>>
blurRequest(X11Connection& connection, xcb_window_t window, xcb_atom_t property) {
    auto reply = connection.reply(xcb_get_property_reply,
                                  xcb_get_property(connection.handle(), 0, window, property,
                                                   XCB_GET_PROPERTY_TYPE_ANY, 0, 16));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    return std::pair(reply->type,
                     static_cast<uint32_t>(xcb_get_property_value_length(reply.get())));
}

} // namespace

class TestX11Compositor : public QObject {
    Q_OBJECT
private slots:
    void blurIsOfferedOnlyByACompositorWithTheEffect_data() {
        QTest::addColumn<bool>("compositing");
        QTest::addColumn<bool>("effectLoaded");
        QTest::newRow("no compositor") << false << false;
        QTest::newRow("a compositor without blur (xfwm4, picom)") << true << false;
        QTest::newRow("KWin with its blur effect") << true << true;
        QTest::newRow("the effect's property left behind, no compositor") << false << true;
    }

    void blurIsOfferedOnlyByACompositorWithTheEffect() {
        QFETCH(bool, compositing);
        QFETCH(bool, effectLoaded);
        const std::shared_ptr<X11Connection> picker = X11Connection::open({});
        QVERIFY(picker);
        CompositorStandIn kwin(X11Connection::open({}));
        if (compositing)
            kwin.composite();
        kwin.announceBlur(effectLoaded);
        const X11Compositor compositor(picker);
        QCOMPARE(compositor.isActive(), compositing);
        QCOMPARE(compositor.canBlurBehind(), compositing && effectLoaded);
    }

    // An empty list of rectangles asks for the whole window; taking it back removes it.
    void blurIsAskedForTheWholeWindowAndTakenBack() {
        const std::shared_ptr<X11Connection> picker = X11Connection::open({});
        QVERIFY(picker);
        const xcb_window_t window = xcb_generate_id(picker->handle());
        xcb_create_window(picker->handle(), XCB_COPY_FROM_PARENT, window, picker->root(), 0, 0, 10,
                          10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t property = X11WindowProperties(picker).atom(kBlurRegion);
        X11Compositor compositor(picker);

        compositor.setBlurBehind(window, true);
        QCOMPARE(blurRequest(*picker, window, property),
                 std::optional(std::pair(xcb_atom_t(XCB_ATOM_CARDINAL), 0u)));
        compositor.setBlurBehind(window, false);
        QCOMPARE(blurRequest(*picker, window, property), std::nullopt);
        xcb_destroy_window(picker->handle(), window);
        picker->flush();
    }
};

MQ_TEST_MAIN(TestX11Compositor)
#include "tst_X11Compositor.moc"

#include "X11Workspace.h"

#include <QCoreApplication>

#include <map>
#include <utility>

namespace {

// The source indications of _NET_ACTIVE_WINDOW.
constexpr uint32_t kRequestFromApplication = 1;
constexpr uint32_t kRequestOnUsersBehalf = 2;

using ApplicationKey = std::pair<std::optional<QString>, qint64>;

ApplicationKey keyOf(const RunningApplication& application) {
    return {application.bundleIdentifier(), application.processIdentifier()};
}

} // namespace

X11Workspace::X11Workspace(std::shared_ptr<X11Connection> connection)
    : connection(connection)
    , properties(std::make_shared<X11WindowProperties>(connection))
    , clients(connection, properties)
    , serverTime(connection)
    , activeWindow(properties->atom("_NET_ACTIVE_WINDOW"))
    , windowName(properties->atom("_NET_WM_NAME"))
    , windowProcess(properties->atom("_NET_WM_PID")) {}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const {
    const std::optional<xcb_window_t> active = clients.active();
    if (!active)
        return std::nullopt;
    return application(*active);
}

// One entry per application, ordered by its oldest window; it stands for the application with
// its topmost window, the one a user bringing it back expects to see.
std::vector<RunningApplication> X11Workspace::runningApplications() const {
    std::map<ApplicationKey, xcb_window_t> topmost;
    for (xcb_window_t window : clients.inStackingOrder())
        topmost[keyOf(application(window))] = window;
    std::vector<RunningApplication> result;
    std::map<ApplicationKey, bool> listed;
    for (xcb_window_t window : clients.inMappingOrder()) {
        const ApplicationKey key = keyOf(application(window));
        if (listed[key])
            continue;
        listed[key] = true;
        const auto found = topmost.find(key);
        result.push_back(application(found != topmost.end() ? found->second : window));
    }
    return result;
}

bool X11Workspace::activate(const RunningApplication& application, ActivationOptions options) {
    const auto window = xcb_window_t(application.window());
    if (!connection->isAlive() || !clients.exists(window))
        return false;
    if (!clients.hasWindowManager())
        return focus(window);
    requestActivation(window, options);
    return true;
}

// Qt gives every window of this process the application name as WM_CLASS class name.
std::optional<QString> X11Workspace::ownBundleIdentifier() const {
    const QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

RunningApplication X11Workspace::application(xcb_window_t window) const {
    const std::optional<QString> className = properties->wmClassName(window);
    const std::optional<QString> title = properties->utf8String(window, windowName);
    const std::optional<quint32> pid = properties->cardinal(window, windowProcess);
    return RunningApplication(className, title ? title : className, pid ? qint64(*pid) : -1,
                              window);
}

void X11Workspace::requestActivation(xcb_window_t window, ActivationOptions options) {
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    message.data.data32[0] = options.testFlag(ActivateIgnoringOtherApps) ? kRequestOnUsersBehalf
                                                                         : kRequestFromApplication;
    message.data.data32[1] = serverTime.now();
    message.data.data32[2] = clients.active().value_or(XCB_WINDOW_NONE);
    xcb_send_event(connection->handle(), 0, connection->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    connection->flush();
}

// Without a window manager nobody raises or focuses windows but their clients, and us.
bool X11Workspace::focus(xcb_window_t window) {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection->handle(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    return !connection->check(xcb_set_input_focus_checked(
        connection->handle(), XCB_INPUT_FOCUS_PARENT, window, serverTime.now()));
}

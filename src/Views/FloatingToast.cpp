#include "FloatingToast.h"

#include "Views/ToastView.h"

#include <QWidget>

void FloatingToast::show(const QString& message, int displayMs, const QPoint& centre) {
    // Unmanaged and without focus, as the panel is: the user's application keeps the keyboard,
    // so that Ctrl+V pastes there.
    auto* window =
        new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                 Qt::X11BypassWindowManagerHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* toast = new ToastView(message, displayMs);
    const QSize size = toast->sizeHint();
    window->setGeometry(QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
    window->show();
    toast->showIn(window, std::nullopt, [window] { window->close(); });
}

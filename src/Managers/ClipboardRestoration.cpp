#include "ClipboardRestoration.h"

#include "Platform/Foundation/Dispatch.h"

#include <QPointer>

struct ClipboardRestoration::Pending {
    QPointer<const QObject> context;
    std::function<void()> restore;
    bool read = false;
    bool delayOver = false;

    void finish() {
        if (context && restore)
            std::exchange(restore, {})();
    }
};

ClipboardRestoration::ClipboardRestoration(
    const QObject* context, const std::function<void(std::function<void()>)>& whenRead,
    std::function<void()> restore)
    : pending(std::make_shared<Pending>(Pending{context, std::move(restore)})) {
    whenRead([pending = pending] {
        pending->read = true;
        if (pending->delayOver)
            pending->finish();
    });
}

void ClipboardRestoration::start() {
    const QObject* context = pending->context;
    Dispatch::after(restoreDelay, context, [pending = pending] {
        pending->delayOver = true;
        if (pending->read)
            pending->finish();
    });
    Dispatch::after(giveUpDelay, context, [pending = pending] { pending->finish(); });
}

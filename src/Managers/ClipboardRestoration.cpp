#include "ClipboardRestoration.h"

#include "Platform/Foundation/Dispatch.h"

#include <QPointer>

struct ClipboardRestoration::Pending {
    QPointer<const QObject> context;
    std::function<void(bool)> finish;
    bool read = false;
    bool delayOver = false;

    void end() {
        if (context && finish)
            std::exchange(finish, {})(read);
    }
};

ClipboardRestoration::ClipboardRestoration(
    const QObject* context, const std::function<void(std::function<void()>)>& whenRead,
    std::function<void(bool)> finish)
    : pending(std::make_shared<Pending>(Pending{context, std::move(finish)})) {
    whenRead([pending = pending] {
        pending->read = true;
        if (pending->delayOver)
            pending->end();
    });
}

void ClipboardRestoration::start() {
    const QObject* context = pending->context;
    Dispatch::after(restoreDelay, context, [pending = pending] {
        pending->delayOver = true;
        if (pending->read)
            pending->end();
    });
    Dispatch::after(giveUpDelay, context, [pending = pending] { pending->end(); });
}

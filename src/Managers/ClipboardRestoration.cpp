#include "ClipboardRestoration.h"

#include "Platform/Foundation/Dispatch.h"

#include <QPointer>

#include <memory>

namespace {

struct Pending {
    QPointer<const QObject> context;
    std::function<void()> restore;
    bool read = false;
    bool delayOver = false;

    void finish() {
        if (context && restore)
            std::exchange(restore, {})();
    }
};

} // namespace

void ClipboardRestoration::schedule(const QObject* context,
                                    const std::function<void(std::function<void()>)>& whenRead,
                                    std::function<void()> restore) {
    auto pending = std::make_shared<Pending>(Pending{context, std::move(restore)});
    whenRead([pending] {
        pending->read = true;
        if (pending->delayOver)
            pending->finish();
    });
    Dispatch::after(restoreDelay, context, [pending] {
        pending->delayOver = true;
        if (pending->read)
            pending->finish();
    });
    Dispatch::after(giveUpDelay, context, [pending] { pending->finish(); });
}

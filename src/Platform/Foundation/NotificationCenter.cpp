#include "NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name,
                                                          const QObject* context,
                                                          Handler handler, const void* sender) {
    std::lock_guard lock(mutex);
    const Token token = nextToken++;
    observations.push_back({token, name, sender, context != nullptr, context, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex);
    std::erase_if(observations, [token](const Observation& o) { return o.token == token; });
}

std::vector<NotificationCenter::Observation>
NotificationCenter::matching(const Notification& notification) {
    std::lock_guard lock(mutex);
    std::erase_if(observations, [](const Observation& o) { return o.hasContext && !o.context; });
    std::vector<Observation> result;
    for (const Observation& o : observations) {
        const bool nameMatches = o.name.isEmpty() || o.name == notification.name;
        const bool senderMatches = !o.sender || o.sender == notification.object;
        if (nameMatches && senderMatches)
            result.push_back(o);
    }
    return result;
}

void NotificationCenter::post(const QString& name, const void* object,
                              const QVariantMap& userInfo) {
    const Notification notification{name, object, userInfo};
    // Handlers run outside the lock so that they may add or remove observers themselves.
    for (const Observation& o : matching(notification)) {
        if (o.hasContext && !o.context)
            continue;
        o.handler(notification);
    }
}

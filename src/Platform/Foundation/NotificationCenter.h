#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <vector>

struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

// In-process notifications by name. Delivery is synchronous, on the posting thread, in the
// order the observers were added.
class NotificationCenter {
public:
    using Token = quint64;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Observes `name` (all names when empty) from `sender` (any sender when null). The
    // observation ends with removeObserver or when `context` is destroyed, whichever is first.
    Token addObserver(const QString& name, const QObject* context, Handler handler,
                      const void* sender = nullptr);
    void removeObserver(Token token);
    void post(const QString& name, const void* object = nullptr,
              const QVariantMap& userInfo = {});

private:
    struct Observation {
        Token token;
        QString name;
        const void* sender;
        bool hasContext;
        QPointer<const QObject> context;
        Handler handler;
    };

    std::vector<Observation> matching(const Notification& notification);

    std::mutex mutex;
    std::vector<Observation> observations;
    Token nextToken = 1;
};

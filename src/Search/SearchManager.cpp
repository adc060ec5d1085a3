#include "SearchManager.h"

#include "SearchEngine.h"

#include "Platform/Foundation/Dispatch.h"

#include <QPointer>

#include <chrono>

SearchManager::SearchManager(const Manifest& manifest, int debounceDelayMs, QObject* parent)
    : SearchManager(manifest, std::nullopt, debounceDelayMs, {}, parent) {}

SearchManager::SearchManager(const Manifest& manifest,
                             const std::optional<LocaleCatalog>& translation, int debounceDelayMs,
                             const QStringList& popularity, QObject* parent)
    : QObject(parent)
    , engine(std::make_shared<SearchEngine>(manifest, translation, popularity))
    , debounceDelayMs(debounceDelayMs)
    , searchQueue(DispatchQueue::serial(QStringLiteral("com.marblequill.search"))) {
    buildIndexInBackground();
}

SearchManager::~SearchManager() {
    cancelPendingSearch();
}

void SearchManager::searchDebounced(const QString& query) {
    if (pendingSearchWorkItem)
        pendingSearchWorkItem->cancel();
    const quint64 request = ++latestRequest;
    pendingQuery = query;
    std::weak_ptr<SearchEngine> weakEngine = engine;
    QPointer<SearchManager> self(this);
    pendingSearchWorkItem = DispatchWorkItem::make([weakEngine, self, query, request] {
        const std::shared_ptr<SearchEngine> strongEngine = weakEngine.lock();
        if (!strongEngine)
            return;
        QList<Emoji> results = strongEngine->search(query);
        Dispatch::mainAsync([self, request, results = std::move(results)] {
            if (self)
                self->deliver(request, results);
        });
    });
    searchQueue.asyncAfter(std::chrono::milliseconds(debounceDelayMs), pendingSearchWorkItem);
}

void SearchManager::deliverPendingSearch() {
    if (!pendingSearchWorkItem || latestRequest <= deliveredThrough)
        return;
    pendingSearchWorkItem->cancel();
    deliver(latestRequest, engine->search(pendingQuery));
}

void SearchManager::cancelPendingSearch() {
    if (pendingSearchWorkItem)
        pendingSearchWorkItem->cancel();
    pendingSearchWorkItem.reset();
    deliveredThrough = latestRequest;
}

void SearchManager::deliver(quint64 request, const QList<Emoji>& results) {
    if (request <= deliveredThrough)
        return;
    deliveredThrough = request;
    if (onSearchResults)
        onSearchResults(results);
}

QList<Emoji> SearchManager::search(const QString& query) const {
    return engine->search(query);
}

bool SearchManager::isIndexed() const {
    return engine->isIndexed();
}

void SearchManager::setRecentCodepoints(const QStringList& codepoints) {
    engine->setRecentCodepoints(codepoints);
}

void SearchManager::buildIndexInBackground() {
    std::weak_ptr<SearchEngine> weakEngine = engine;
    QPointer<SearchManager> self(this);
    DispatchQueue::global().async([weakEngine, self] {
        if (const std::shared_ptr<SearchEngine> strongEngine = weakEngine.lock())
            strongEngine->buildIndex();
        Dispatch::mainAsync([self] {
            if (self && self->onIndexingComplete)
                self->onIndexingComplete();
        });
    });
}

#pragma once

#include "Models/Emoji.h"
#include "Models/LocaleCatalog.h"
#include "Models/Manifest.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DispatchWorkItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class SearchEngine;

// Ranked, typo-tolerant search over one catalogue's names and keywords. The index is built in
// the background when the manager is created; debounced queries run on the search queue and
// their results come back on the main thread. Create, configure and feed it on the main thread.
class SearchManager : public QObject {
    Q_OBJECT

public:
    SearchManager(const Manifest& manifest, int debounceDelayMs, QObject* parent = nullptr);
    // Also finds each emoji by its name and keywords in the translation's language, and ranks the
    // emoji listed in `popularity` (code points, most used first) by how much people use them.
    SearchManager(const Manifest& manifest, const std::optional<LocaleCatalog>& translation,
                  int debounceDelayMs, const QStringList& popularity = {},
                  QObject* parent = nullptr);
    ~SearchManager() override;

    // Runs the query after the debounce delay unless another query or a cancel comes first; the
    // results, empty ones included, go to onSearchResults.
    void searchDebounced(const QString& query);
    // Runs the scheduled search now, on the main thread, and delivers its results before
    // returning, unless they have been delivered already. Nothing delivers them again later, nor
    // the results of an earlier query still running.
    void deliverPendingSearch();
    // Nothing scheduled or still running before this delivers anything afterwards.
    void cancelPendingSearch();
    // The same search, now, on the calling thread. Before the background build has finished it
    // waits for it (or builds the index itself if that build has not started yet).
    QList<Emoji> search(const QString& query) const;

    bool isIndexed() const;
    // The code points the user chose lately, newest first: they come first among equal matches,
    // from the next search on.
    void setRecentCodepoints(const QStringList& codepoints);

    // Called on the main thread.
    std::function<void(QList<Emoji>)> onSearchResults;
    std::function<void()> onIndexingComplete;

private:
    void buildIndexInBackground();
    void deliver(quint64 request, const QList<Emoji>& results);

    // Shared with the queued work, which holds it weakly: once the manager is gone, work that has
    // not started finds nothing to do.
    std::shared_ptr<SearchEngine> engine;
    std::shared_ptr<DispatchWorkItem> pendingSearchWorkItem;
    QString pendingQuery;
    // Debounced searches are numbered as they are asked for; results of a request numbered no
    // higher than deliveredThrough are stale and dropped. Main thread only.
    quint64 latestRequest = 0;
    quint64 deliveredThrough = 0;
    int debounceDelayMs;
    DispatchQueue& searchQueue;
};

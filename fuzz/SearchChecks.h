#pragma once

#include "FuzzSupport.h"

#include "Models/Manifest.h"
#include "Search/SearchEngine.h"
#include "Search/SearchText.h"

#include <QSet>

#include <algorithm>

namespace SearchChecks {

// What every answer of the search must satisfy, whatever the catalogue and the query: at most
// 50 emoji, each once, each from the catalogue; blank queries find nothing; surrounding white
// space changes nothing; and an emoji named exactly as the query ranks first.
inline void checkQuery(SearchEngine& engine, const Manifest& manifest, const QString& query) {
    const QList<Emoji> results = engine.search(query);
    MQ_FUZZ_CHECK(results.size() <= 50);
    QSet<QString> seen;
    for (const Emoji& emoji : results) {
        MQ_FUZZ_CHECK(manifest.emojisDict.contains(emoji.codepoint));
        MQ_FUZZ_CHECK(!seen.contains(emoji.codepoint));
        seen.insert(emoji.codepoint);
    }
    const QString normalized = SearchText::normalizedQuery(query);
    if (normalized.isEmpty())
        MQ_FUZZ_CHECK(results.isEmpty());
    MQ_FUZZ_CHECK(engine.search(QStringLiteral(" \t") + query + QStringLiteral("\n")) == results);

    QSet<QString> exactlyNamed;
    for (auto it = manifest.emojisDict.begin(); it != manifest.emojisDict.end(); ++it)
        if (!normalized.isEmpty() && SearchText::fold(it->name) == normalized)
            exactlyNamed.insert(it.key());
    // Exact names have the best rank: they fill the first places, as many as there are room for.
    const qsizetype firstPlaces = std::min<qsizetype>(exactlyNamed.size(), 50);
    MQ_FUZZ_CHECK(results.size() >= firstPlaces);
    for (qsizetype i = 0; i < firstPlaces; ++i)
        MQ_FUZZ_CHECK(exactlyNamed.contains(results.at(i).codepoint));
}

} // namespace SearchChecks

#pragma once

#include "SemanticVersion.h"

#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The update feed: "update.json" beside the catalogue, one JSON object describing the newest
// release:
//   {"version": "1.2.0", "releaseNotes": "What changed.", "downloadURL": "https://..."}
// "version" and "downloadURL" (an absolute URL) are required; "releaseNotes" may be left out.
struct UpdateFeed {
    SemanticVersion version;
    QString releaseNotes;
    QUrl downloadURL;

    // The feed, or why the bytes are not one.
    static Result<UpdateFeed, QString> decode(const QByteArray& json);
};

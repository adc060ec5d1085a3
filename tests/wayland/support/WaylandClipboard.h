#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class SwaySession;

// The session's clipboard as another application sees it: wl-paste and wl-copy run as clients
// of the session.
class WaylandClipboard {
public:
    using Data = QList<std::pair<QString, QByteArray>>;

    // What wl-paste prints with `arguments`.
    static QByteArray paste(SwaySession& sway, const QStringList& arguments);
    // Replaces the clipboard with `text`, as another application of the session.
    static bool copy(SwaySession& sway, const QByteArray& text);
    // Every type on the clipboard with the bytes wl-paste receives for it.
    static Data data(SwaySession& sway);
};

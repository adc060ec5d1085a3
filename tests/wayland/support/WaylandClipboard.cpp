#include "WaylandClipboard.h"

#include "SwaySession.h"
#include "x11/support/ExternalCommand.h"

#include <QProcess>

QByteArray WaylandClipboard::paste(SwaySession& sway, const QStringList& arguments) {
    QProcess wlPaste;
    sway.prepare(wlPaste, QStringLiteral("wl-paste"), arguments, sway.folder());
    wlPaste.start();
    return ExternalCommand::waitForFinished(wlPaste, 5000) ? wlPaste.readAllStandardOutput()
                                                           : QByteArray();
}

bool WaylandClipboard::copy(SwaySession& sway, const QByteArray& text) {
    QProcess wlCopy;
    sway.prepare(wlCopy, QStringLiteral("wl-copy"), {}, sway.folder());
    wlCopy.start();
    wlCopy.write(text);
    wlCopy.closeWriteChannel();
    return ExternalCommand::waitForFinished(wlCopy, 5000) && wlCopy.exitCode() == 0;
}

WaylandClipboard::Data WaylandClipboard::data(SwaySession& sway) {
    Data data;
    for (const QByteArray& type : paste(sway, {QStringLiteral("--list-types")}).split('\n')) {
        if (!type.isEmpty())
            data.append({QString::fromUtf8(type),
                         paste(sway, {QStringLiteral("--no-newline"), QStringLiteral("--type"),
                                      QString::fromUtf8(type)})});
    }
    return data;
}

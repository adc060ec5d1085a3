#include "X11SelectionTargets.h"

#include <QList>

bool X11SelectionTargets::carriesContents(const QByteArray& target) {
    static const QList<QByteArray> descriptive{"TARGETS",        "TIMESTAMP", "MULTIPLE",
                                               "SAVE_TARGETS",   "DELETE",    "INSERT_SELECTION",
                                               "INSERT_PROPERTY"};
    return !descriptive.contains(target);
}

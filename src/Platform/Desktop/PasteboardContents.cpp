#include "PasteboardContents.h"

qsizetype PasteboardContents::byteSize() const {
    qsizetype total = 0;
    for (const PasteboardRepresentation& representation : representations)
        total += representation.data.size();
    return total;
}

const PasteboardRepresentation* PasteboardContents::representation(const QString& type) const {
    for (const PasteboardRepresentation& candidate : representations) {
        if (candidate.type == type)
            return &candidate;
    }
    return nullptr;
}

QString PasteboardContents::summary() const {
    QStringList carried;
    for (const PasteboardRepresentation& representation : representations)
        carried.append(representation.type);
    return QStringLiteral("%1 bytes as %2").arg(byteSize()).arg(carried.join(QStringLiteral(", ")));
}

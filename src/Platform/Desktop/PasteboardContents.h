#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One representation of what the pasteboard holds: the data a reader gets for one type.
struct PasteboardRepresentation {
    // What readers ask for: an X11 selection target, or a MIME type.
    QString type;
    QByteArray data;
    // What the owner declared the data to be and its unit width in bits (on X11 the property's
    // type and format); where the system has no such notion, `type` and 8.
    QString dataType;
    int unitBits = 8;

    bool operator==(const PasteboardRepresentation&) const = default;
};

// Everything the pasteboard's owner offered at one moment, kept to be offered again unchanged.
// The same for every windowing system: types and bytes, nothing of the system's own.
struct PasteboardContents {
    // Every type offered, in the owner's order, including those that describe the offer itself
    // (such as X11's TARGETS) and those whose data the owner refused to hand out.
    QStringList types;
    // The data of every type that had data, in the order of `types`.
    QList<PasteboardRepresentation> representations;

    bool isEmpty() const { return types.isEmpty(); }
    qsizetype byteSize() const;
    const PasteboardRepresentation* representation(const QString& type) const;
    // Size and types, never the data, which may be a password: "12 bytes as UTF8_STRING, TEXT".
    QString summary() const;

    bool operator==(const PasteboardContents&) const = default;
};

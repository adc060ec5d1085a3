#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>

#include <optional>

// Another application holding the clipboard, as the user's own copy would: xclip with one
// type, or a Qt application with text and further types.
class ForeignClipboardOwner {
public:
    // What any client reading the clipboard is offered: the targets in the owner's order, and
    // the bytes of every target that carries contents (not TARGETS, TIMESTAMP and the like).
    struct Offer {
        QList<QByteArray> targets;
        QMap<QByteArray, QByteArray> data;
        bool operator==(const Offer&) const = default;
    };

    ForeignClipboardOwner() = default;
    ~ForeignClipboardOwner();
    ForeignClipboardOwner(const ForeignClipboardOwner&) = delete;
    ForeignClipboardOwner& operator=(const ForeignClipboardOwner&) = delete;

    // Takes the clipboard with `data` under `type`; true once the clipboard offers it.
    bool take(const QString& type, const QByteArray& data);
    // Takes the clipboard as a Qt application copying `text` with data under `extraTypes`.
    bool takeAsQtApplication(const QString& text, const QMap<QString, QByteArray>& extraTypes);
    qint64 processId() const { return process.processId(); }
    // Whether it still owns the clipboard: xclip ends when another client takes it.
    bool ownsClipboard() const { return process.state() != QProcess::NotRunning; }

    // What any client reading the clipboard as text gets now; absent when nothing answers.
    static std::optional<QByteArray> readText();
    static QList<QByteArray> targets();
    static Offer offer();

private:
    void end();
    bool waitUntilOffered(const QByteArray& target);

    QProcess process;
};

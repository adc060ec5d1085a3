#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <optional>

// Another application holding the clipboard (xclip), as the user's own copy would.
class ForeignClipboardOwner {
public:
    ForeignClipboardOwner() = default;
    ~ForeignClipboardOwner();
    ForeignClipboardOwner(const ForeignClipboardOwner&) = delete;
    ForeignClipboardOwner& operator=(const ForeignClipboardOwner&) = delete;

    // Takes the clipboard with `data` under `type`; true once the clipboard offers it.
    bool take(const QString& type, const QByteArray& data);
    // Whether it still owns the clipboard: xclip ends when another client takes it.
    bool ownsClipboard() const { return process.state() != QProcess::NotRunning; }

    // What any client reading the clipboard as text gets now; absent when nothing answers.
    static std::optional<QByteArray> readText();
    static QList<QByteArray> targets();

private:
    QProcess process;
};

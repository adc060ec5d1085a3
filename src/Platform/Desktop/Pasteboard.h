#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The system's general pasteboard: the CLIPBOARD selection. On X11 the contents we write are
// served by this process for as long as it owns the selection.
//
// Every operation needs a GUI application object; without one, reads find nothing and writes
// fail.
class Pasteboard {
public:
    static Pasteboard& general();

    // The plain text on the pasteboard, absent when it holds none (for example only an image).
    std::optional<QString> string() const;
    // Discards whatever is on the pasteboard.
    void clearContents();
    // Replaces the contents with the plain text alone; true when we own the pasteboard after.
    bool setString(const QString& text);
    // Replaces the contents with one item: the plain text plus data under further MIME types.
    bool writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes);

    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

private:
    Pasteboard() = default;
};

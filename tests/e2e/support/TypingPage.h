#pragma once

#include "ScriptedHttpServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A page for browsers to type into, served from a server of the test's own on 127.0.0.1: one
// field of each kind, the query naming the one that takes the focus. The page reports the
// field's text and the `code` of every keydown so far on every input event, one request at a
// time, so the last report the server has seen is the latest; a report also comes whenever the
// page gets the focus.
class TypingPage {
public:
    enum class Field { textarea, editable };

    bool listen();
    QString url(Field field) const;
    // Waits until the page reports its field focused in a focused window.
    bool waitForFocusedField(int timeoutMs = 30000) const;
    // The field's text in the latest report; nothing before the first.
    std::optional<QByteArray> text() const;
    // The `code` of each keydown the page has seen, in order ("KeyV", "ControlLeft", "" for a
    // key without one).
    QStringList keyCodes() const;

private:
    std::optional<QByteArray> reported(const QByteArray& header) const;

    ScriptedHttpServer server;
};

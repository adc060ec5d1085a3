#include "TypingPage.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

const QByteArray kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Marblequill typing target</title></head><body>
<textarea id="textarea" rows="4" cols="40"></textarea>
<div id="editable" contenteditable="true" style="min-height: 4em; border: 1px solid"></div>
<script>
const field = document.getElementById(new URLSearchParams(location.search).get("field"));
const text = () => field.tagName === "TEXTAREA" ? field.value : field.textContent;
const codes = [];
let sending = false, again = false;
function report() {
    if (sending) { again = true; return; }
    sending = true; again = false;
    fetch("/report", {method: "POST", cache: "no-store", headers: {
        "X-Focused": document.hasFocus() && document.activeElement === field ? "1" : "0",
        "X-Text": encodeURIComponent(text()),
        "X-Codes": encodeURIComponent(codes.join(" "))}})
        .catch(() => {}).finally(() => { sending = false; if (again) report(); });
}
field.addEventListener("keydown", (event) => { codes.push(event.code || "-"); });
field.addEventListener("input", report);
window.addEventListener("focus", () => { field.focus(); report(); });
field.focus();
report();
</script></body></html>
)";

const QString kReport = QStringLiteral("/report");

} // namespace

bool TypingPage::listen() {
    server.route(QStringLiteral("/page"),
                 {200, kPage, {{"Content-Type", "text/html; charset=utf-8"}}});
    server.route(kReport, {204, {}, {}});
    return server.listen();
}

QString TypingPage::url(Field field) const {
    return server.baseUrl().toString() + (field == Field::textarea
                                              ? QStringLiteral("/page?field=textarea")
                                              : QStringLiteral("/page?field=editable"));
}

bool TypingPage::waitForFocusedField(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const QByteArray& header : server.requestHeaders(kReport)) {
            if (header.toLower() == "x-focused: 1")
                return true;
        }
        QTest::qWait(50);
    }
    return false;
}

std::optional<QByteArray> TypingPage::text() const {
    return reported("x-text:");
}

QStringList TypingPage::keyCodes() const {
    const QString codes = QString::fromUtf8(reported("x-codes:").value_or(QByteArray()));
    return codes.split(u' ', Qt::SkipEmptyParts);
}

std::optional<QByteArray> TypingPage::reported(const QByteArray& header) const {
    for (const QByteArray& line : server.requestHeaders(kReport)) {
        if (line.toLower().startsWith(header))
            return QByteArray::fromPercentEncoding(line.mid(header.size()).trimmed());
    }
    return std::nullopt;
}

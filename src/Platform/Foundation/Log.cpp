#include "Log.h"

#include <QChar>

#include <cstdio>
#include <mutex>

namespace {
std::mutex mutex;
Log::Sink sink;

// Bidi marks have strong directions of their own: they are told apart by code point.
bool isBidiMark(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F;
}

bool isBidiControl(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return isBidiMark(c);
    }
}

// What would end a line, rewrite the terminal or reorder what a reader sees.
bool needsEscape(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph || isBidiControl(c);
}

QString escape(char32_t c) {
    switch (c) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    default:
        if (c < 0x80)
            return QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
        return QStringLiteral("\\u{%1}").arg(static_cast<uint>(c), 0, 16);
    }
}

// Every character that needs it, so that no value from outside can forge a line or disguise one.
QString escaped(const QString& text) {
    QString result;
    result.reserve(text.size());
    // A control is a single UTF-16 unit: surrogate halves pass on untouched.
    for (const QChar unit : text) {
        if (needsEscape(unit.unicode()))
            result += escape(unit.unicode());
        else
            result += unit;
    }
    return result;
}
} // namespace

void Log::line(const QString& text) {
    const QString safe = escaped(text);
    std::lock_guard lock(mutex);
    if (sink) {
        sink(safe);
        return;
    }
    const QByteArray bytes = safe.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Log::setSink(Sink newSink) {
    std::lock_guard lock(mutex);
    sink = std::move(newSink);
}

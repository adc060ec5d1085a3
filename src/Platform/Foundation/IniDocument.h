#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSettings>
#include <QString>

#include <optional>

// The text of an INI settings file as Qt's INI reader sees it: its sections and the lines of its
// keys, with where each lies in the text. Hand-edited files hold more than Qt writes (comments,
// blank lines, lines Qt cannot parse, keys in any order), so a new set of values is merged into
// the text rather than written afresh: every other byte stays as it was.
class IniDocument {
public:
    explicit IniDocument(QByteArray text);

    // The keys and values exactly as QSettings::IniFormat reads them from this text.
    QSettings::SettingsMap values() const;

    // This text changed to hold `values`: the line of a key whose value changes gets the new
    // value in place, the lines of keys not in `values` go (a comment at their end with them),
    // and new keys follow the last key of their section, or come in a new section at the end.
    QByteArray mergedWith(const QSettings::SettingsMap& values) const;

private:
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    struct Section {
        QString keyPrefix; // "" for [General] and the lines before any header, else "name/"
        std::optional<qsizetype> headerEnd; // none for the lines before any header
    };
    struct Entry {
        QString key;
        qsizetype section = 0;
        Span line;  // from the start of its first line to past the line break of its last
        Span value; // the text after '=' up to the end of the line or a ';' comment
    };
    struct Edit {
        Span span;
        QByteArray replacement;
    };

    void addLine(qsizetype start, qsizetype end, qsizetype equals);
    QHash<QString, qsizetype> lastEntryOfEachKey() const;
    bool readsAs(const Entry& entry, const QVariant& value) const;
    Span valueSpanToReplace(const Entry& entry) const;
    // `last` holds the line that counts for each key.
    QList<Edit> editsOfExistingLines(const QSettings::SettingsMap& values,
                                     const QHash<QString, qsizetype>& last) const;
    std::optional<qsizetype> insertionPoint(const QString& keyPrefix,
                                            const QSettings::SettingsMap& values) const;
    QByteArray keyLines(const QString& keyPrefix, const QStringList& keys,
                        const QSettings::SettingsMap& values) const;
    QByteArray applied(QList<Edit> edits) const;
    void appendSection(QByteArray& text, const QString& keyPrefix, const QByteArray& lines) const;

    QByteArray text;
    QByteArray lineBreak; // the file's own, for the lines it gains
    QList<Section> sections;
    QList<Entry> entries;
};

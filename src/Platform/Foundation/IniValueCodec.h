#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

// Keys and values spelled as QSettings::IniFormat spells them, byte for byte, so that the
// settings file reads the same to the picker and to Qt's own INI reader, whichever wrote it.
class IniValueCodec {
public:
    // A key or a section name: '/' becomes '\', anything but letters, digits, '_', '-' and '.'
    // becomes %XX or %UXXXX.
    static QByteArray encodedKey(const QString& key);
    static QString decodedKey(QByteArrayView text);

    // The text after '=': lists as comma-separated items, strings in UTF-8 with C-like escapes,
    // quoted where a ',', ';', '=' or an outer blank would be misread; other types as Qt's
    // @Type(...) forms.
    static QByteArray encodedValue(const QVariant& value);
    static QVariant decodedValue(QByteArrayView text);
};

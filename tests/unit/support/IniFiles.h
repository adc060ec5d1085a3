#pragma once

#include "TestEnvironment.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSettings>
#include <QVariant>
#include <QtTest>

#include <optional>

// One change to the settings: a value set, or, without one, the key removed.
struct SettingsChange {
    QString key;
    std::optional<QVariant> value;
};
using SettingsChanges = QList<SettingsChange>;
Q_DECLARE_METATYPE(SettingsChanges)

// Settings files as Qt's own INI reader and writer (QSettings::IniFormat) see them: what the
// settings format is measured against.
class IniFiles {
public:
    // QSettings shares what it has read of a path with every QSettings of that path in the
    // process, so each file Qt is to read afresh gets a path of its own.
    static QString freshPath() {
        static int count = 0;
        return TestEnvironment::home() + QStringLiteral("/qt-ini-%1.ini").arg(++count);
    }

    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // QSettings takes a file whose size and modification time look unchanged for unchanged, so
    // the time moves on when this write lands in the same millisecond as the one before it.
    static void replace(const QString& path, const QByteArray& text) {
        const QDateTime before = QFileInfo(path).lastModified();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
        file.flush();
        if (QFileInfo(path).lastModified() <= before)
            QVERIFY(file.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime));
    }

    static QSettings::SettingsMap qtReading(const QByteArray& text) {
        const QString path = freshPath();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        file.close();
        const QSettings settings(path, QSettings::IniFormat);
        QSettings::SettingsMap values;
        for (const QString& key : settings.allKeys())
            values.insert(key, settings.value(key));
        return values;
    }

    // What Qt writes for `text` after these changes, synced one by one as UserDefaults does.
    static QByteArray qtChanged(const QByteArray& text, const SettingsChanges& changes) {
        const QString path = freshPath();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        file.close();
        {
            QSettings settings(path, QSettings::IniFormat);
            for (const SettingsChange& change : changes) {
                if (change.value)
                    settings.setValue(change.key, *change.value);
                else
                    settings.remove(change.key);
                settings.sync();
            }
        }
        return read(path);
    }

    // A value as Qt reads it back once it has written it.
    static QVariant qtRoundTrip(const QVariant& value) {
        const QString key = QStringLiteral("key");
        return qtReading(qtChanged(QByteArray(), {{key, value}})).value(key);
    }
};

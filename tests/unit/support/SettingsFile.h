#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

// The preference file as another process (or a hand edit) sees it.
class SettingsFile {
public:
    static QString path() {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QStringLiteral("Marblequill"), QStringLiteral("Marblequill"))
            .fileName();
    }

    // QSettings skips re-reading a file whose size and modification time look unchanged, so the
    // time is moved on when this write lands in the same millisecond as the one before it.
    static void write(const QByteArray& contents) {
        const QString file = path();
        const QDateTime before = QFileInfo(file).lastModified();
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(contents), contents.size());
        out.flush();
        if (QFileInfo(file).lastModified() <= before)
            QVERIFY(out.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime));
    }
};

#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

// Gives each test process a home of its own, so tests never touch the user's files and may run
// in parallel, and the colour emoji font made for the tests (tests/fonts/make-emoji-font.sh), so
// that what the font cannot draw is the same on every release. Must run before the application
// object exists.
class TestEnvironment {
public:
    static const QString& home() {
        static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/mq-test-XXXXXX"));
        return homePath(dir);
    }

    static void isolate() {
        const QByteArray base = home().toUtf8();
        setenv("HOME", base.constData(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
        setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
        setenv("FONTCONFIG_FILE", MQ_BINARY_DIR "/test-fonts/fonts.conf", 1);
    }

private:
    static const QString& homePath(const QTemporaryDir& dir) {
        static const QString path = dir.path();
        return path;
    }
};

#define MQ_TEST_MAIN_WITH(AppClass, TestObject)                                                    \
    int main(int argc, char** argv) {                                                              \
        TestEnvironment::isolate();                                                                \
        AppClass app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define MQ_TEST_MAIN(TestObject) MQ_TEST_MAIN_WITH(QApplication, TestObject)
#define MQ_TEST_GUILESS_MAIN(TestObject) MQ_TEST_MAIN_WITH(QCoreApplication, TestObject)

#include "XvfbServer.h"

#include <QtTest>

XvfbServer::~XvfbServer() {
    kill();
}

bool XvfbServer::start(const QStringList& arguments) {
    // -displayfd picks a free display and prints its number once clients may connect.
    process.start(QStringLiteral("Xvfb"),
                  QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")} +
                      arguments);
    if (!process.waitForStarted(5000) ||
        !QTest::qWaitFor([this] { return process.canReadLine(); }, 10000))
        return false;
    name = ':' + process.readLine().trimmed();
    return name.size() > 1;
}

bool XvfbServer::kill() {
    process.kill();
    return waitUntilGone();
}

bool XvfbServer::terminate() {
    process.terminate();
    return waitUntilGone();
}

bool XvfbServer::waitUntilGone() {
    return process.state() == QProcess::NotRunning || process.waitForFinished(5000);
}

#include "DataService.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

const QByteArray kListeningPrefix = "Listening on ";

} // namespace

DataService::DataService(const QString& root)
    : root(root) {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

DataService::~DataService() {
    stop();
}

bool DataService::start() {
    process.start(QStringLiteral(MQ_BINARY_DIR "/bin/marblequill-dataservice"),
                  {QStringLiteral("--root"), root, QStringLiteral("--port"), QStringLiteral("0")});
    if (!process.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(10000);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(10);
    }
    const QByteArray line = process.readLine().trimmed();
    if (!line.startsWith(kListeningPrefix))
        return false;
    url = QUrl(QString::fromUtf8(line.mid(kListeningPrefix.size())));
    return url.isValid();
}

void DataService::stop() {
    ChildProcess::stop(process);
}

// Process start to "[Marblequill] Manifest loaded successfully": with a fresh disk cache, and
// with the local data service and no cache. Runs the real executable on the offscreen platform.
#include "AppProcess.h"
#include "BenchCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kLoaded = QStringLiteral("[Marblequill] Manifest loaded successfully");
constexpr int kRuns = 15;

QUrl startDataService(QProcess& service, const QString& root) {
    service.start(QStringLiteral(MQ_BINARY_DIR "/bin/marblequill-dataservice"),
                  {QStringLiteral("--root"), root, QStringLiteral("--port"), QStringLiteral("0")});
    static const QRegularExpression listening(QStringLiteral("Listening on (http://\\S+)"));
    QByteArray seen;
    while (service.waitForReadyRead(5000)) {
        seen += service.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch())
            return QUrl(match.captured(1));
    }
    return {};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeOneStart(AppProcess& app) {
    app.start();
    if (!app.waitForLine(kLoaded, 20000))
        return -1;
    const double ms = app.millisecondsUntil(kLoaded);
    app.stop();
    return ms;
}

void report(const char* label, const std::vector<double>& samples) {
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    std::printf("%-44s median %7.1f ms  min %7.1f  max %7.1f  (%zu runs)\n", label, median(samples),
                *low, *high, samples.size());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString catalog = BenchCatalogue::directory();
    std::printf("catalogue: %s\n", qPrintable(catalog));

    QProcess service;
    const QUrl baseUrl = startDataService(service, catalog);
    if (baseUrl.isEmpty()) {
        std::printf("the data service did not start\n");
        return 1;
    }

    std::vector<double> noCache, freshCache;
    for (int run = 0; run < kRuns; ++run) {
        AppProcess cold;
        cold.setBaseUrl(baseUrl);
        noCache.push_back(timeOneStart(cold));

        AppProcess warm;
        warm.useHome(cold.home());
        warm.setBaseUrl(baseUrl);
        freshCache.push_back(timeOneStart(warm));
    }
    report("start to manifest loaded, fresh cache", freshCache);
    report("start to manifest loaded, data service, no cache", noCache);
    service.terminate();
    service.waitForFinished();
    return 0;
}

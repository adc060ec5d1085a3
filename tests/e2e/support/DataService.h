#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>

// The catalogue's own HTTP service (tools/dataservice) serving a catalogue folder on 127.0.0.1,
// on a port the system picks. It is stopped when this object goes.
class DataService {
public:
    explicit DataService(const QString& root);
    ~DataService();
    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;

    // Starts the service and waits until it says where it listens.
    bool start();
    void stop();
    // Empty until the service has started.
    const QUrl& baseUrl() const { return url; }

private:
    QString root;
    QProcess process;
    QUrl url;
};

#include "PermissionManager.h"

#include "Platform/Input/Accessibility.h"
#include "Platform/Input/InputPlatform.h"

#include <QTimer>

PermissionManager& PermissionManager::shared() {
    static PermissionManager instance;
    return instance;
}

PermissionManager::PermissionManager(Accessibility& accessibility, QObject* parent)
    : QObject(parent)
    , accessibility(&accessibility) {}

PermissionManager::~PermissionManager() {
    stopPollingForPermission();
}

Accessibility& PermissionManager::trust() const {
    return accessibility ? *accessibility : InputPlatform::current().accessibility();
}

bool PermissionManager::isAccessibilityEnabled() const {
    return trust().isTrusted();
}

void PermissionManager::requestAccessibilityPermission() {
    trust().requestTrust();
}

void PermissionManager::startPollingForPermission() {
    if (pollTimer)
        return;
    if (isAccessibilityEnabled()) {
        grant();
        return;
    }
    pollTimer = new QTimer(this);
    pollTimer->setInterval(pollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &PermissionManager::checkPermissionStatus);
    pollTimer->start();
}

void PermissionManager::stopPollingForPermission() {
    if (!pollTimer)
        return;
    // The timer may be the one whose tick is running now.
    pollTimer->stop();
    pollTimer->deleteLater();
    pollTimer = nullptr;
}

void PermissionManager::checkPermissionStatus() {
    if (!isAccessibilityEnabled())
        return;
    stopPollingForPermission();
    grant();
}

void PermissionManager::grant() {
    if (onPermissionGranted)
        onPermissionGranted();
}

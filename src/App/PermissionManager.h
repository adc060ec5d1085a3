#pragma once

#include <QObject>

#include <functional>

class Accessibility;
class QTimer;

// Waits for the accessibility trust the global shortcut needs, and says once when it is there.
class PermissionManager : public QObject {
    Q_OBJECT
public:
    static PermissionManager& shared();
    // The shared instance asks the installed input platform; tests hand in their own trust.
    explicit PermissionManager(Accessibility& accessibility, QObject* parent = nullptr);
    ~PermissionManager() override;

    std::function<void()> onPermissionGranted;

    bool isAccessibilityEnabled() const;
    void requestAccessibilityPermission();
    void startPollingForPermission();
    void stopPollingForPermission();

    static constexpr int pollIntervalMs = 1000;

private:
    void checkPermissionStatus();
    void grant();

    Accessibility& accessibility;
    QTimer* pollTimer = nullptr;
};

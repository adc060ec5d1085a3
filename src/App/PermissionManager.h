#pragma once

#include <QObject>

#include <functional>

class Accessibility;
class QTimer;

// Waits for the accessibility trust the global shortcut needs, and says once when it is there.
class PermissionManager : public QObject {
    Q_OBJECT
public:
    // Asks the input platform installed at the time of each question.
    static PermissionManager& shared();
    // Asks `accessibility` instead: for tests.
    explicit PermissionManager(Accessibility& accessibility, QObject* parent = nullptr);
    ~PermissionManager() override;

    std::function<void()> onPermissionGranted;

    bool isAccessibilityEnabled() const;
    void requestAccessibilityPermission();
    void startPollingForPermission();
    void stopPollingForPermission();

    static constexpr int pollIntervalMs = 1000;

private:
    PermissionManager() = default;
    Accessibility& trust() const;
    void checkPermissionStatus();
    void grant();

    Accessibility* accessibility = nullptr;
    QTimer* pollTimer = nullptr;
};

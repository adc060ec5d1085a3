#pragma once

#include "AppProcess.h"
#include "DataService.h"
#include "PanelPicture.h"
#include "PickerPanel.h"
#include "x11/support/ZenityEntry.h"

#include <QPoint>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// One user's desktop for the end-to-end tests: the data service serving the test catalogue, the
// picker started as the user starts it, and a zenity entry as the application the user works in.
class PickerSession {
public:
    // Where the pointer rests when the hot key is pressed: the panel then opens left of the
    // centred zenity dialog, without covering it.
    static constexpr QPoint restingPointer{200, 100};

    // The data service serves `catalogue`: the small end-to-end catalogue unless told otherwise.
    explicit PickerSession(const QString& catalogue = QStringLiteral(MQ_FIXTURES_DIR
                                                                     "/catalog-e2e"));
    // After a failed test, prints what the picker printed.
    ~PickerSession();

    DataService& service() { return dataService; }
    AppProcess& app() { return picker; }
    PickerPanel& panel() { return pickerPanel; }
    ZenityEntry& target() { return *zenity; }
    quint64 targetWindow() const { return zenityWindow; }

    // Starts the service and the picker, and waits until the picker has loaded and indexed its
    // catalogue.
    bool launch(const QStringList& arguments = {});
    // Quits the picker and starts it again with the same home.
    bool relaunch(const QStringList& arguments = {});
    // A new zenity entry, focused and active.
    bool openTarget();

    bool pressHotkey();
    // The hot key with the pointer at `pointer`; true once the panel is on the screen.
    bool showPanel(const QPoint& pointer = restingPointer);
    // A new zenity entry, then the panel over it: how most steps begin.
    bool showPanelOverNewTarget();

    // Takes screenshots until the panel in one meets `condition`; the last one is saved under
    // `step`.
    std::optional<PanelPicture>
    waitForPanel(const QString& step, const std::function<bool(const PanelPicture&)>& condition);
    // The panel's grid showing sections of these sizes (PanelPicture::showsSections).
    std::optional<PanelPicture> waitForGrid(const QString& step, const QList<int>& sectionSizes);
    // The skin-tone selector over `item` (PanelPicture::showsToneSelectorOver).
    bool waitForToneSelector(const QRect& item, const PanelPicture& before);
    // A click on the zenity dialog, away from its buttons.
    bool clickTarget();

    // How many lines the picker has printed so far, to wait for lines printed after it.
    qsizetype printedSoFar() const { return picker.lines().size(); }
    // Waits for `line` among those printed after the first `since` lines.
    bool waitForLineAfter(qsizetype since, const QString& line, int timeoutMs = 5000);
    // What the picker typed into zenity since `since`: waits for the typing to finish, then
    // presses zenity's Return and reads what it prints.
    std::optional<QString> typedIntoTarget(qsizetype since);

    // A value the picker stored in its settings file.
    QVariant storedPreference(const QString& key) const;

private:
    bool startAndWaitUntilReady(const QStringList& arguments);

    QString catalogueRoot;
    DataService dataService;
    AppProcess picker;
    PickerPanel pickerPanel;
    std::unique_ptr<ZenityEntry> zenity;
    quint64 zenityWindow = 0;
};

#include "PickerSession.h"

#include "Models/CatalogueList.h"
#include "x11/support/ExternalCommand.h"
#include "x11/support/WindowProbe.h"
#include "x11/support/Xdotool.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace {

const QString kManifestLoaded = QStringLiteral("[Marblequill] Manifest loaded successfully");
const QString kIndexBuilt = QStringLiteral("[SearchManager] Index built: ");
// The last step of typing: the clipboard holds its earlier contents again.
const QString kRestoring = QStringLiteral("TypeManager: Restoring original clipboard contents...");

} // namespace

PickerSession::PickerSession(const QString& catalogue)
    : catalogueRoot(catalogue)
    , dataService(catalogue) {}

PickerSession::~PickerSession() {
    if (QTest::currentTestFailed())
        qInfo().noquote() << "The picker printed:\n" + picker.lines().join('\n');
}

bool PickerSession::launch(const QStringList& arguments) {
    if (!dataService.start())
        return false;
    picker.setBaseUrl(dataService.baseUrl());
    return startAndWaitUntilReady(arguments);
}

bool PickerSession::relaunch(const QStringList& arguments) {
    picker.stop();
    return startAndWaitUntilReady(arguments);
}

// Without a cached popularity order the search is built again once the order has arrived: only
// then does it rank as it will from now on.
bool PickerSession::startAndWaitUntilReady(const QStringList& arguments) {
    const QString order = QLatin1Char('/') + CatalogueList::popularityFileName;
    const int builds =
        QFile::exists(catalogueRoot + order) && !QFile::exists(picker.cacheDirectory() + order) ? 2
                                                                                                : 1;
    if (!picker.start(arguments) || !picker.waitForLine(kManifestLoaded))
        return false;
    const QDeadlineTimer deadline(10000);
    while (picker.lines().filter(kIndexBuilt).size() < builds) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool PickerSession::openTarget() {
    zenity.reset();
    zenity = std::make_unique<ZenityEntry>();
    if (!zenity->isReady())
        return false;
    zenityWindow = WindowProbe::focusedActiveWindow();
    return zenityWindow != 0;
}

bool PickerSession::pressHotkey() {
    return Xdotool::key({QStringLiteral("ctrl+super+space")});
}

bool PickerSession::showPanel(const QPoint& pointer) {
    return WindowProbe::moveMouse(pointer) && pressHotkey() && pickerPanel.waitUntilShown();
}

bool PickerSession::showPanelOverNewTarget() {
    return openTarget() && showPanel();
}

std::optional<PanelPicture>
PickerSession::waitForPanel(const QString& step,
                            const std::function<bool(const PanelPicture&)>& condition) {
    const QRect frame = pickerPanel.geometry();
    const std::optional<Screenshot> shot = Screenshot::waitFor(
        step, [&](const Screenshot& shot) { return condition(PanelPicture(shot, frame)); });
    if (!shot)
        return std::nullopt;
    return PanelPicture(*shot, frame);
}

std::optional<PanelPicture> PickerSession::waitForGrid(const QString& step,
                                                       const QList<int>& sectionSizes) {
    return waitForPanel(
        step, [&](const PanelPicture& picture) { return picture.showsSections(sectionSizes); });
}

bool PickerSession::waitForToneSelector(const QRect& item, const PanelPicture& before) {
    return waitForPanel("selector",
                        [&](const PanelPicture& picture) {
                            return picture.showsToneSelectorOver(item, before);
                        })
        .has_value();
}

bool PickerSession::clickTarget() {
    // Over the dialog's text, above its entry.
    return ExternalCommand::run(QStringLiteral("xdotool"),
                                {"mousemove", "--sync", "--window", QString::number(zenityWindow),
                                 "60", "20", "click", "1"})
        .succeeded;
}

bool PickerSession::waitForLineAfter(qsizetype since, const QString& line, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!picker.lines().mid(since).contains(line)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

std::optional<QString> PickerSession::typedIntoTarget(qsizetype since) {
    if (!waitForLineAfter(since, kRestoring) || !Xdotool::key({QStringLiteral("Return")}))
        return std::nullopt;
    return zenity->waitForOutput();
}

QVariant PickerSession::storedPreference(const QString& key) const {
    const QSettings settings(picker.home() +
                                 QStringLiteral("/.config/Marblequill/Marblequill.conf"),
                             QSettings::IniFormat);
    return settings.value(key);
}

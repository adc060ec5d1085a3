#pragma once

#include "App/PickerStatus.h"
#include "Platform/Foundation/SelfCheckResult.h"

#include <QStringList>

#include <optional>
#include <vector>

// `marblequill --check`: one line per thing the picker needs, whether it is there and what to
// install or change when it is not, then a verdict. Answered by this process alone, never by a
// picker already running.
class SelfCheck {
public:
    static bool isAskedFor(int argc, char** argv);
    // Before the application object exists: without a display, the check still runs, on Qt's
    // offscreen platform, and says what is missing.
    static void prepare();
    // With the application object in place: runs every check, prints the lines, and returns the
    // exit code, 1 when something required is missing.
    static int run();

private:
    static std::vector<SelfCheckResult> results();
    static std::optional<PickerStatus> askRunningPicker();
    static QString line(const SelfCheckResult& result);
    static QString verdict(const std::vector<SelfCheckResult>& results);
    static int exitCode(const std::vector<SelfCheckResult>& results);
};

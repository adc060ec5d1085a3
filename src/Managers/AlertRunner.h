#pragma once

#include "Platform/UI/Alert.h"

#include <functional>
#include <optional>

// Shows an alert and waits for the answer, as Alert::runModal does. Injected, so that what an
// alert says and what its answer does are tested without a modal loop.
using AlertRunner = std::function<std::optional<int>(const Alert& alert)>;

inline AlertRunner modalAlertRunner() {
    return [](const Alert& alert) { return alert.runModal(); };
}

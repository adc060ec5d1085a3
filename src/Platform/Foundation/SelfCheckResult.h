#pragma once

#include <QString>

// One thing the picker needs, as the self-check found it. A required thing that is not there
// makes the check fail; an optional one only costs a convenience.
struct SelfCheckResult {
    QString name;
    bool ok = false;
    bool required = true;
    // What was found: a version, a count, or what is wrong.
    QString detail;
    // What to do about it when it is not there.
    QString remedy;
};

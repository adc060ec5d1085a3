#pragma once

#include <QString>

// Whether this process may watch the keyboard of the session and type into other
// applications.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    virtual bool isTrusted() const = 0;
    // Asks for the permission; where it cannot be granted, tells the user what is needed.
    virtual void requestTrust() = 0;
    // Why trust is missing, in one sentence for the log; empty while trusted.
    virtual QString obstacle() const = 0;
    // What the user can do to get typing, in one sentence for the log; empty while there is
    // nothing to advise (trusted, or an answer still pending).
    virtual QString guidance() const = 0;
};

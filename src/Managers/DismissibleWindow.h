#pragma once

// A window that typing hides first: it closes itself completely, stopping whatever watches the
// keyboard and mouse for it while it is shown, so that the typed keys reach their target.
class DismissibleWindow {
public:
    virtual ~DismissibleWindow() = default;

    virtual void dismiss() = 0;
};

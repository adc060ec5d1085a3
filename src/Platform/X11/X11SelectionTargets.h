#pragma once

#include <QByteArray>

// The selection targets that ICCCM gives a meaning of their own: they describe the selection
// (TARGETS, TIMESTAMP), bundle other requests (MULTIPLE) or act on the owner (DELETE, the
// clipboard manager's SAVE_TARGETS). They carry no contents: a copy of the selection never
// asks for them, and an owner answers them itself.
class X11SelectionTargets {
public:
    static bool carriesContents(const QByteArray& target);
};

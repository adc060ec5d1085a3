#pragma once

// Where the picker's symbols come from. A bare X session has no icon theme of its own (it
// reports "hicolor", which holds almost nothing), so the installed Adwaita theme fills in there;
// a desktop's own theme stays in charge and gets Adwaita as its fallback.
class IconTheme {
public:
    // Call once at start-up, before the first icon is looked up.
    static void installFallback();
};

#pragma once

#include <memory>

class Pasteboard;
class TestSyntheticEvents;

// Installs the test platforms for a paste through the clipboard: the trust granted, no typing
// of text as key events, the paste key posted to `keys`, and `pasteboard` as the clipboard.
class PastingPlatforms {
public:
    static void install(std::shared_ptr<Pasteboard> pasteboard,
                        std::shared_ptr<TestSyntheticEvents> keys);
};

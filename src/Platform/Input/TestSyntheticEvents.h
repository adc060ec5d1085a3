#pragma once

#include "Platform/Input/SyntheticEvents.h"

#include <utility>
#include <vector>

// Records the keys it is asked to post.
class TestSyntheticEvents : public SyntheticEvents {
public:
    struct PostedKey {
        quint16 keyCode;
        quint64 modifierFlags;
        bool operator==(const PostedKey&) const = default;
    };

    bool postKey(quint16 keyCode, quint64 modifierFlags) override;

    void setAvailable(bool isAvailable) { available = isAvailable; }
    const std::vector<PostedKey>& postedKeys() const { return posted; }

private:
    std::vector<PostedKey> posted;
    bool available = true;
};

#pragma once

#include "Platform/Desktop/WindowBackground.h"

// Where no display can be reached, windows have no native background to set.
class UnavailableWindowBackground : public WindowBackground {
public:
    void set(quint64 nativeWindow, std::optional<QColor> color) override;
};

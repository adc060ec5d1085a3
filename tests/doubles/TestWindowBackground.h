#pragma once

#include "Platform/Desktop/WindowBackground.h"

#include <map>

// Remembers the background set on each window.
class TestWindowBackground : public WindowBackground {
public:
    void set(quint64 nativeWindow, std::optional<QColor> color) override {
        backgrounds[nativeWindow] = color;
    }

    std::map<quint64, std::optional<QColor>> backgrounds;
};

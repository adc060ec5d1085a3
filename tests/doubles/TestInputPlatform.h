#pragma once

#include "Platform/Input/InputPlatform.h"

#include <memory>

// Input services made of the test doubles: trust withheld, taps and monitors available. Tests
// reach the doubles through InputPlatform::backends().
class TestInputPlatform {
public:
    static std::unique_ptr<InputPlatform> create();
};

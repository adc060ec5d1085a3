#pragma once

#include "Platform/Input/Accessibility.h"

// Trust that tests grant and withdraw; counts the requests made.
class TestAccessibility : public Accessibility {
public:
    bool isTrusted() const override { return trusted; }
    void requestTrust() override { ++requests; }
    QString obstacle() const override {
        return trusted ? QString() : QStringLiteral("The test withholds trust.");
    }

    QString guidance() const override {
        return trusted ? QString() : QStringLiteral("The test may grant trust.");
    }

    void setTrusted(bool isTrusted) { trusted = isTrusted; }
    int trustRequests() const { return requests; }

private:
    bool trusted = false;
    int requests = 0;
};

#pragma once

#include "Platform/Input/Accessibility.h"
#include "Platform/X11/X11Connection.h"

#include <memory>

// Trusted on an X11 session whose server offers XTEST: there, any client may watch the
// keyboard and type. Not on Wayland (X11 clients there neither see other applications' keys
// nor type into them) or without a display; asking then explains how to run on X11.
class X11Accessibility : public Accessibility {
public:
    enum class Session { x11, wayland, none };

    X11Accessibility(Session session, std::shared_ptr<X11Connection> connection);

    bool isTrusted() const override;
    void requestTrust() override;
    QString obstacle() const override;
    QString guidance() const override;

private:
    Session session;
    std::shared_ptr<X11Connection> connection;
};

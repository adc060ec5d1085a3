#pragma once

#include "Platform/Input/SyntheticEvents.h"

// Where the session lets no process post key presses: every key and text is refused.
class UnavailableSyntheticEvents : public SyntheticEvents {
public:
    bool postKey(quint16 keyCode, quint64 modifierFlags) override;
    bool typeText(const QString& text) override;
    QString mechanism() const override;
};

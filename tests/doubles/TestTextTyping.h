#pragma once

#include "Platform/Input/TextTyping.h"

#include <QStringList>

// Records the texts it is asked to type.
class TestTextTyping : public TextTyping {
public:
    bool isAvailable() const override { return available; }
    bool type(const QString& text) override;

    void setAvailable(bool isAvailable) { available = isAvailable; }
    // As a keyboard whose keys do not go out: every text fails.
    void setFailing(bool isFailing) { failing = isFailing; }
    const QStringList& typedTexts() const { return typed; }

private:
    QStringList typed;
    bool available = true;
    bool failing = false;
};

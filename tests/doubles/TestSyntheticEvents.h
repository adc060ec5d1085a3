#pragma once

#include "Platform/Input/SyntheticEvents.h"

#include <QStringList>

#include <utility>
#include <vector>

// Records the keys it is asked to post and the texts it is asked to type.
class TestSyntheticEvents : public SyntheticEvents {
public:
    struct PostedKey {
        quint16 keyCode;
        quint64 modifierFlags;
        bool operator==(const PostedKey&) const = default;
    };

    bool postKey(quint16 keyCode, quint64 modifierFlags) override;
    bool typeText(const QString& text) override;
    QString mechanism() const override { return QStringLiteral("test"); }

    void setAvailable(bool isAvailable) { available = isAvailable; }
    const std::vector<PostedKey>& postedKeys() const { return posted; }
    const QStringList& typedTexts() const { return typed; }

private:
    std::vector<PostedKey> posted;
    QStringList typed;
    bool available = true;
};

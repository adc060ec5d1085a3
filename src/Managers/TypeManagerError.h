#pragma once

#include <QMetaType>
#include <QString>

// Why an emoji could not be typed into the target application.
class TypeManagerError {
public:
    enum class Kind { NoFrontmostApp, EventCreationFailed, EventPostingFailed };

    explicit TypeManagerError(Kind kind = Kind::EventPostingFailed);

    Kind kind() const { return errorKind; }
    // The human-readable text, e.g. "Failed to post keyboard event".
    QString description() const;

    friend bool operator==(const TypeManagerError&, const TypeManagerError&) = default;

private:
    Kind errorKind;
};

Q_DECLARE_METATYPE(TypeManagerError)

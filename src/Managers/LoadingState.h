#pragma once

#include <QString>

// Progress of the last manifest load. Two error states are equal when their messages are.
class LoadingState {
public:
    enum class Kind { Idle, Loading, Loaded, Error };

    static LoadingState idle() { return LoadingState(Kind::Idle, {}); }
    static LoadingState loading() { return LoadingState(Kind::Loading, {}); }
    static LoadingState loaded() { return LoadingState(Kind::Loaded, {}); }
    static LoadingState error(const QString& message) { return LoadingState(Kind::Error, message); }

    Kind kind() const { return stateKind; }
    // The error's description; empty for every other state.
    QString message() const { return errorMessage; }

    friend bool operator==(const LoadingState&, const LoadingState&) = default;

private:
    LoadingState(Kind kind, QString message)
        : stateKind(kind)
        , errorMessage(std::move(message)) {}

    Kind stateKind;
    QString errorMessage;
};

#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <vector>

// Callbacks registered under a token; each call reaches the callbacks registered when it
// began that are still registered when their turn comes.
template <typename... Args> class CallbackList {
public:
    using Token = quint64;
    using Callback = std::function<void(Args...)>;

    Token add(Callback callback) {
        const Token token = nextToken++;
        callbacks.emplace(token, std::move(callback));
        return token;
    }

    void remove(Token token) { callbacks.erase(token); }

    void call(Args... args) const {
        std::vector<Token> tokens;
        for (const auto& entry : callbacks)
            tokens.push_back(entry.first);
        for (Token token : tokens) {
            const auto found = callbacks.find(token);
            if (found != callbacks.end())
                found->second(args...);
        }
    }

private:
    std::map<Token, Callback> callbacks;
    Token nextToken = 1;
};

#pragma once

// Callbacks told of a change, on the thread that makes the change. A callback
// may add or remove callbacks while it runs: each notification goes to the
// callbacks registered when it began, except those removed since.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kestrovan {

class ObserverList {
public:
    using Token = std::uint64_t;

    Token add(std::function<void()> observer) {
        observers_.emplace(++lastToken_, std::move(observer));
        return lastToken_;
    }
    // Unknown tokens are ignored.
    void remove(Token token) { observers_.erase(token); }

    void notify() const {
        std::vector<Token> tokens;
        tokens.reserve(observers_.size());
        for (const auto& entry : observers_) {
            tokens.push_back(entry.first);
        }
        for (Token token : tokens) {
            const auto found = observers_.find(token);
            if (found != observers_.end()) {
                const auto observer = found->second;  // it may remove itself while running
                observer();
            }
        }
    }

    std::size_t size() const { return observers_.size(); }

private:
    std::map<Token, std::function<void()>> observers_;
    Token lastToken_ = 0;
};

}  // namespace kestrovan

#pragma once

// Callbacks registered for one of several kinds of change, with tokens unique
// across the kinds, so that a source offering several notices can hand out
// one kind of token. A callback may add or remove callbacks while it runs.

#include "platform/ObserverList.h"

#include <functional>
#include <map>
#include <utility>

namespace kestrovan {

template <typename Kind>
class TaggedObservers {
public:
    using Token = ObserverList::Token;

    Token add(Kind kind, std::function<void()> observer) {
        observers_.emplace(++lastToken_, std::pair(kind, std::move(observer)));
        return lastToken_;
    }
    void remove(Token token) { observers_.erase(token); }

    // Tells the callbacks of `kind` registered when it began, except those removed since.
    void notify(Kind kind) const {
        const auto observers = observers_;
        for (const auto& [token, observer] : observers) {
            if (observer.first == kind && observers_.contains(token)) {
                observer.second();
            }
        }
    }

    std::size_t size() const { return observers_.size(); }

private:
    std::map<Token, std::pair<Kind, std::function<void()>>> observers_;
    Token lastToken_ = 0;
};

}  // namespace kestrovan

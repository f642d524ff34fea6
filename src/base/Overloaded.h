#pragma once

// One visitor for std::visit made of several lambdas, one per alternative.

namespace kestrovan {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace kestrovan

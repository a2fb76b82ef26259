// The listeners of one simulator hook: every one added is told, in the order
// added, so a test, a trace and the board's own wiring can all follow the
// same event.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace sim {

template <class... Args>
class Listeners {
  public:
    using Fn = std::function<void(Args...)>;
    void add(Fn fn) { fns_.push_back(std::move(fn)); }
    bool empty() const { return fns_.empty(); }
    void operator()(Args... args) const {
        for (const Fn& f : fns_) f(args...);
    }

  private:
    std::vector<Fn> fns_;
};

}  // namespace sim

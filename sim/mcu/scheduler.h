// Virtual time and the ordered queue of hardware events. Events at the same
// instant fire in the order they were scheduled, so runs repeat exactly.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace sim {

using Time = uint64_t;  // nanoseconds since power-on

constexpr Time us(uint64_t v) { return v * 1000; }
constexpr Time ms(uint64_t v) { return v * 1000000; }

class Scheduler {
  public:
    using Fn = std::function<void()>;
    struct Handle {
        Time t = 0;
        uint64_t seq = 0;
        bool armed() const { return seq != 0; }
    };

    Time now() const { return now_; }
    Handle at(Time t, Fn fn);
    void cancel(Handle& h);
    std::optional<Time> next_time() const;
    // An event is due by `t` (the common answer, no, stays inline).
    bool due_by(Time t) const { return !queue_.empty() && queue_.begin()->first.first <= t; }
    // Fires the earliest event if it is due (t <= now); false when none is.
    bool fire_one_due();
    void set_now(Time t) { now_ = t; }

  private:
    Time now_ = 0;
    uint64_t seq_ = 0;
    using Queue = std::map<std::pair<Time, uint64_t>, Fn>;
    Queue queue_;
    // A fired event's node, kept for the next one: thousands a second.
    Queue::node_type spare_;
};

}  // namespace sim

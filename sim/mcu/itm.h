// The trace port (ITM stimulus port 0) as a debugger sees it: each message
// the firmware sends reaches every listener whole, at its virtual time.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace sim {

class TracePort {
  public:
    using Listener = std::function<void(const std::string& message)>;
    void listen(Listener l) { listeners_.push_back(std::move(l)); }
    void send(const char* text) const;

  private:
    std::vector<Listener> listeners_;
};

}  // namespace sim

/*
 * Builds the string only when someone listens, then passes it on.
 */
#include "itm.h"

namespace sim {

void TracePort::send(const char* text) const {
    if (listeners_.empty()) return;
    const std::string message(text);
    for (const Listener& l : listeners_) l(message);
}

}  // namespace sim

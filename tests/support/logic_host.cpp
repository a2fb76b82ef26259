/*
 * Implements the platform reset for host builds, which LogicTest runs before each test body.
 */
#include "cm3/host.h"
#include "support/logic.h"

namespace qvtest {
void reset_platform() { cm3_host_power_on(); }
}  // namespace qvtest

#include "support/logic.h"

namespace qvtest {
void reset_platform() {}  // the firmware code runs on the core itself
}  // namespace qvtest

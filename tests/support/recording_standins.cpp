// Recording versions of the firmware's stand-ins (the module switch), linked
// into the tests in their place so a test can see what the firmware asked for.
#include "support/placeholder_log.h"

PlaceholderLog placeholder_log;

int PROTOCOL_SetSwitch(int module) {
    placeholder_log.last_switch = module;
    return placeholder_log.set_switch_result;
}

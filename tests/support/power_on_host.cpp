/*
 * Backs the tests' firmware reset on the host with the same call reset_platform() makes.
 */
#include "cm3/host.h"
#include "support/power_on.h"

void qvtest::power_on() { cm3_host_power_on(); }

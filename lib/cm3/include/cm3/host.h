// Host backend only: power the simulated part on with the firmware's handlers
// installed. Used by the emulator and the tests, never by firmware code.
#pragma once

void cm3_host_power_on(void);

// The firmware's data and bss on the host, as the part's start-up code
// leaves them: the link puts them into sections of their own
// (firmware_ram.ld), a copy of the data as loaded is taken when the program
// starts, and every power-on puts that copy back and clears the bss. So each
// test and each power cycle starts from a true reset.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sim {

struct FirmwareRam {
    uintptr_t data, data_end, bss, bss_end;
};
// Where the link put the firmware's data and bss.
FirmwareRam firmware_ram();
// Data as linked, bss zero.
void reset_firmware_ram();

}  // namespace sim

// Line reads straight from flash: the flash read itself stops after the
// newline, so no read-ahead buffer is needed.
#include "target/drivers/filesystems/file.h"
#include "target/drivers/filesystems/petit_fat/diskio.h"
#include "target/drivers/mcu/stm32/clock.h"

char* tazu_fgets(char* s, int size, tazu_FILE* f) {
    if (size < 2) return nullptr;
    // Readers loop over lines; a long file outlasts the watchdog period.
    CLOCK_ResetWatchdog();
    _stop_on_cr = 1;
    const int n = _read_r(f, s, static_cast<u32>(size - 1));
    _stop_on_cr = 0;
    if (n <= 0) return nullptr;
    s[n] = 0;
    return s;
}

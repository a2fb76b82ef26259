// Start-up of a test or benchmark program on QEMU's mps2-an385: clear .bss,
// copy the firmware's data into place, open the semihosting console, run the constructors and main, and hand
// main's result to the host as the exit status.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "support/power_on.h"

extern "C" {
extern char __bss_start__[], __bss_end__[], __stack_top[];
extern char __firmware_data_start__[], __firmware_data_end__[], __firmware_data_load__[];
extern char __firmware_bss_start__[], __firmware_bss_end__[];
void initialise_monitor_handles(void);
void __libc_init_array(void);
int main(int argc, char** argv);

void mps2_reset_firmware_ram(void) {
    memcpy(__firmware_data_start__, __firmware_data_load__,
           static_cast<size_t>(__firmware_data_end__ - __firmware_data_start__));
    memset(__firmware_bss_start__, 0, static_cast<size_t>(__firmware_bss_end__ - __firmware_bss_start__));
}

[[noreturn]] void mps2_reset(void) {
    memset(__bss_start__, 0, static_cast<size_t>(__bss_end__ - __bss_start__));
    mps2_reset_firmware_ram();
    initialise_monitor_handles();
    __libc_init_array();
    static char name[] = "target";
    static char* argv[] = {name, nullptr};
    exit(main(1, argv));
}

// Initial stack pointer, reset entry and the hard-fault entry a test may
// define; other faults (and a hard fault without one) lock the core up, which
// QEMU reports and ends the run with.
void isr_hard_fault(void) __attribute__((weak));
__attribute__((section(".mps2_vectors"), used)) void* const mps2_vectors[4] = {
    __stack_top, reinterpret_cast<void*>(mps2_reset), nullptr, reinterpret_cast<void*>(isr_hard_fault)};

// What the C and C++ libraries expect of an operating system and of the
// start files left out here.
void* __dso_handle = nullptr;
void _init(void) {}
void _fini(void) {}
char* getcwd(char* buf, size_t size) {
    if (size < 2) return nullptr;
    buf[0] = '/';
    buf[1] = '\0';
    return buf;
}
int mkdir(const char*, mode_t) {
    errno = ENOSYS;
    return -1;
}
int getentropy(void*, size_t) {
    errno = ENOSYS;
    return -1;
}
}

void qvtest::power_on() { mps2_reset_firmware_ram(); }

/*
 * Drives and reads the simulated GPIO ports, each looked up by its bus address.
 */
#include "cm3/gpio.h"

#include "access.h"

void gpio_set_mode(uint32_t port, uint8_t mode, uint8_t cnf, uint16_t pins) {
    cm3host::access().port(port).configure(mode, cnf, pins);
}

void gpio_set(uint32_t port, uint16_t pins) {
    // The access comes before odr() is read, so a change made to the port by an interrupt taken
    // there is kept by the write below.
    sim::GpioPort& p = cm3host::access().port(port);
    p.write_odr(p.odr() | pins);
}

void gpio_clear(uint32_t port, uint16_t pins) {
    sim::GpioPort& p = cm3host::access().port(port);
    p.write_odr(p.odr() & ~pins);
}

void gpio_toggle(uint32_t port, uint16_t pins) {
    sim::GpioPort& p = cm3host::access().port(port);
    p.write_odr(p.odr() ^ pins);
}

uint16_t gpio_get(uint32_t port, uint16_t pins) { return cm3host::access().port(port).idr() & pins; }

uint16_t gpio_port_read(uint32_t port) { return cm3host::access().port(port).idr(); }

void gpio_port_write(uint32_t port, uint16_t data) { cm3host::access().port(port).write_odr(data); }

// Pin remapping has no effect here beyond the time of the access.
void gpio_primary_remap(uint32_t, uint32_t) { cm3host::access(); }

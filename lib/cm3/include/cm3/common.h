// Peripheral library: shared definitions. Operations take the peripheral's
// bus address as on the part; the host backend maps the same addresses onto
// the simulated MCU, so a driver builds unchanged for both.
#pragma once
#include <stdint.h>

#define CM3_BIT(n) (1u << (n))

// Device electronic signature: the 96-bit unique device ID.
#pragma once
#include "cm3/common.h"

void desig_get_unique_id(uint32_t result[3]);

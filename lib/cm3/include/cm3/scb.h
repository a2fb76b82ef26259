// System control block: vector table offset and sleep behaviour.
#pragma once
#include "cm3/common.h"

void scb_set_vtor(uint32_t offset);
void scb_set_sleeponexit(bool on);

// System control block: vector table offset, sleep behaviour and the fault
// status registers.
#pragma once
#include "cm3/common.h"

void scb_set_vtor(uint32_t offset);
void scb_set_sleeponexit(bool on);

enum scb_fault_register : uint8_t { SCB_BFAR, SCB_CFSR, SCB_HFSR, SCB_DFSR, SCB_AFSR, SCB_SHCSR };
uint32_t scb_get_fault_register(scb_fault_register reg);

// The texts of the common dialogs, built as the dialogs show them, and their
// trace: every dialog text the firmware raises also goes to the trace port,
// so a run without a screen (or a debugger) still tells why.
#pragma once
#include "common.h"

// Each builds its text in tempstring and returns it.
// The first slot of `unsafe` (bit i: safety slot i): its source, value and
// safe value; empty when no bit is set.
const char* PAGE_SafetyText(u64 unsafe);
// The binding dialog for the current model and the time left.
const char* PAGE_BindingText(void);
// "Missing Modules:" and the names from the five pointers of `missing`.
const char* PAGE_ModuleText(const char** missing);

constexpr const char LOW_BATT_TEXT[] = "Battery too low,\ncan't save!";

// Sends a dialog's text to the trace port. The dialogs raised on every
// main-loop pass (safety, binding) send it once until it changes.
void PAGE_TraceDialog(const char* text);

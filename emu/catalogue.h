// The emulator's product interface: every option and script action, with the
// text --help and the README show. Names stay stable; extensions supply what
// stands behind them (extension.h).
#pragma once
#include <span>

namespace emu {

struct OptionDoc {
    enum Kind { Flag, Value, Output };
    const char* name;
    Kind kind;
    const char* arg;  // the value's placeholder, nullptr for a flag
    const char* help;
};

struct ActionDoc {
    const char* name;  // lower case
    const char* args;
    const char* help;
};

std::span<const OptionDoc> option_docs();
std::span<const ActionDoc> action_docs();
const OptionDoc* find_option_doc(const char* name);
const ActionDoc* find_action_doc(const char* lower_name);

}  // namespace emu

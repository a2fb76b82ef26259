// Checks shared by the action parsers, so every action words its errors the
// same way.
#pragma once
#include <span>
#include <string>

#include "extension.h"

namespace emu {

// "needs USAGE" when the number of arguments is outside [min, max].
Error arg_count(const Args& args, size_t min, size_t max, const char* usage);
// A decimal number from lo to hi; the message names `what`.
Error number_arg(const std::string& word, double lo, double hi, const char* what, double& out);
// The index of `word` in `names`, compared without regard to case; -1 when
// unknown.
int name_index(const std::string& word, std::span<const char* const> names);
// "unknown KIND 'WORD' (one of A B C)".
std::string unknown_name(const char* kind, const std::string& word, std::span<const char* const> names);

}  // namespace emu

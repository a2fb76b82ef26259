// Checks shared by the action parsers, so every action words its errors the
// same way.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "extension.h"

namespace emu {

// "needs USAGE" when the number of arguments is outside [min, max].
Error arg_count(const Args& args, size_t min, size_t max, const char* usage);
// A decimal number from lo to hi; the message names `what`.
Error number_arg(const std::string& word, double lo, double hi, const char* what, double& out);
// "unknown KIND 'WORD' (one of A B C)".
std::string unknown_name(const char* kind, const std::string& word, std::span<const std::string_view> names);

}  // namespace emu

// The emulator program as a function, so benchmarks can run it in-process.
#pragma once
#include <string>
#include <vector>

namespace emu {

// Runs tazu-emu with these arguments (argv without the program name);
// returns the exit status.
int app_main(const std::vector<std::string>& args);

}  // namespace emu

// tazu-emu: the firmware over the simulated transmitter, driven by a script
// or by a person at the terminal UI.
#include "app.h"

int main(int argc, char** argv) { return emu::app_main(std::vector<std::string>(argv + 1, argv + argc)); }

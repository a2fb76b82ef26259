// Reads a file from the root folder of the FAT12/FAT16 volume in the flash
// chip, as a computer would, before the firmware runs (the emulator sets up
// the controls from what the transmitter's settings say).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace sim {
class FlashStore;
}

namespace emu {

// `name` is the short name as a directory holds it, "TX      INI"; nothing
// when the volume is not FAT12/FAT16 or the file is not there.
std::optional<std::string> read_root_file(const sim::FlashStore& store, std::string_view name);

}  // namespace emu

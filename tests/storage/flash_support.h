// Test fixture part: a fresh simulated flash chip of a given id, no file.
#pragma once
#include <memory>

#include "sim/board/board.h"
#include "sim/chips/spi_flash.h"

namespace qvtest {

inline void fit_blank_flash(const sim::FlashChip& chip) {
    sim::fit_flash(chip, std::make_shared<sim::FlashStore>(chip.bytes));
}

inline sim::FlashChip chip_or_custom(uint32_t id) {
    if (auto c = sim::flash_chip_for(id)) return *c;
    return sim::flash_chip_custom(id, 64 * 4096);
}

}  // namespace qvtest

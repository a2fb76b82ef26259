// SPI NOR flash chips of the families the firmware detects, one model
// parameterised by family: command decoding, busy status in virtual time,
// program pages that wrap, programs that only clear bits, erases that set
// them, and block protection. The cells live in a FlashStore that outlives
// the board, optionally written through to a file of the logical volume.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/mcu/scheduler.h"
#include "sim/mcu/spi.h"

namespace sim {

class Mcu;

struct FlashFamily {
    const char* name;
    uint32_t page_size;     // program page; 1 where 0x02 programs one byte
    uint8_t aai_cmd;        // 0xAD word steps, 0xAF byte steps, 0 none
    uint8_t protect_bits;   // status-register protect bits; 0: protection register
    bool answers_jedec;     // false: only 0x90 identifies the chip
    bool starts_protected;  // blocks protected at power-up
    Time program_ns, step_ns, erase_ns;
};

struct FlashChip {
    const FlashFamily* family;
    uint32_t jedec;  // 0x9F answer
    uint16_t rems;   // 0x90 answer (manufacturer, device), repeated
    uint32_t bytes;  // the cells its 3-byte addresses reach: at most 16 MB
};

// The chip for a JEDEC id, or for 0xBF48 the chip that only answers 0x90;
// nullopt for an id no family has. A chip above 16 MB is in 3-byte mode:
// its first 16 MB wrap round above them.
std::optional<FlashChip> flash_chip_for(uint32_t id);
// A page-programming chip of any id and size, for chips the firmware must refuse.
FlashChip flash_chip_custom(uint32_t jedec, uint32_t bytes);
// The 8 MB page-programming chip for an id outside the table: a JEDEC id, or
// the 0x90 answer of a chip that answers nothing else.
FlashChip flash_chip_generic(uint32_t id, bool answers_jedec);

class FlashStore {
  public:
    explicit FlashStore(uint32_t bytes);
    ~FlashStore();
    FlashStore(const FlashStore&) = delete;
    // Backs the cells with `path` (the logical volume). A missing file is
    // created from `seed` when that has the chip's size, else blank. Returns
    // an error message for a file that cannot be used. The file is mapped,
    // not read: its pages load as the firmware first touches them, so others
    // must leave it alone until the store is gone.
    std::optional<std::string> attach(const std::string& path, const std::string& seed);
    uint32_t size() const { return size_; }
    uint8_t cell(uint32_t a) const { return static_cast<uint8_t>(~volume_[a % size_]); }
    void program(uint32_t a, uint8_t v);
    void erase(uint32_t a, uint32_t n);
    // Writes what changed since the last flush through to the file.
    void flush();
    // Back door: the logical bytes (complement of the cells).
    std::vector<uint8_t> logical(uint32_t a, uint32_t n) const;
    void set_logical(uint32_t a, const std::vector<uint8_t>& bytes);

  private:
    void touch(uint32_t a, uint32_t n);
    uint32_t size_;
    uint8_t* volume_;  // a private mapping of size_ bytes
    int fd_ = -1;
    uint32_t dirty_lo_ = UINT32_MAX, dirty_hi_ = 0;
};

class SpiFlash : public SpiDevice {
  public:
    SpiFlash(Mcu& m, const FlashChip& chip, FlashStore& store);
    // Another chip in the same place, in its power-up state.
    void refit(const FlashChip& chip, FlashStore& store);
    uint8_t exchange(uint8_t mosi) override;
    void selected(bool on) override;
    bool busy() const;
    bool write_protected() const;
    uint8_t status() const;
    const FlashChip& chip() const { return chip_; }
    // Sector erases carried out since power-on.
    int erases() const { return erases_; }
    // Programs, program steps and erases sent since power-on, carried out or not.
    int changes() const { return changes_; }
    // Fault hook: the power fails as change number `n` (counted from 0 at
    // power-on) arrives, before it takes effect; the run stops there with
    // sim::Halt. A negative `n` keeps the power on.
    void fail_power_at(int n) { power_fails_at_ = n; }

  private:
    uint8_t answer(uint8_t mosi);
    void finish();
    void finish_program();
    void finish_aai();
    void take_address(uint8_t mosi);
    void start_busy(Time ns);
    Mcu& mcu_;
    FlashChip chip_;
    FlashStore* store_;
    bool wel_ = false, aai_ = false, ignore_ = false;
    uint8_t sr_bp_ = 0, last_cmd_ = 0, cmd_ = 0;
    void count_change();
    bool bpr_locked_ = false;
    uint32_t idx_ = 0, addr_ = 0, aai_addr_ = 0;
    Time busy_until_ = 0;
    int erases_ = 0;
    int changes_ = 0;
    int power_fails_at_ = -1;
    std::vector<uint8_t> data_;  // bytes after the command and address
};

}  // namespace sim

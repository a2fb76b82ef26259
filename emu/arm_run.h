// An --arm run: the ARM firmware image on the emulated Cortex-M3 over the
// same simulated transmitter, instead of the host build linked in here.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "sim/arm/cortex_m3.h"
#include "sim/arm/elf_image.h"
#include "sim/arm/peripherals.h"

namespace emu {

class ArmRun {
  public:
    // Reads the image; a message when it cannot be used.
    static std::optional<std::string> load(const std::string& elf, std::unique_ptr<ArmRun>& out);
    // After the board's power-on: the core with its register faces; with
    // `time_functions`, the calls of the functions the CPU report names are timed.
    void power_on(bool time_functions);
    [[noreturn]] void run() { core_->run(); }
    // The firmware's output channels, read from its RAM by their symbol.
    void channels(int32_t out[16]);
    // The telemetry store's bytes, read from its RAM by its symbol.
    void telemetry(uint8_t* out, size_t bytes);
    // Where the ARM build the image comes from keeps its default volumes
    // (their module images linked against this image): fs/ beside its folder.
    const std::string& volume_folder() const { return volume_folder_; }
    // Where the CPU's time went (--cpu-report).
    void report(FILE* f) const;

  private:
    void report_calls(FILE* f) const;
    void report_stack(FILE* f) const;
    sim::arm::ElfImage image_;
    std::string volume_folder_;
    uint32_t channels_addr_ = 0;
    uint32_t telemetry_addr_ = 0;
    std::unique_ptr<sim::arm::CortexM3> core_;
    std::unique_ptr<sim::arm::Peripherals> regs_;
};

}  // namespace emu

// Fixture for the channel path from a stick to the module port: the firmware
// boots from main on the default volume with a model whose channel 1 follows
// the aileron stick, its protocol's image linked against this test binary.
#pragma once
#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "mixer.h"
#include "placeholders.h"
#include "support/board.h"
#include "support/module_volume.h"

int tazu_firmware_main(void);

namespace qvtest {

class ChannelPath : public PoweredBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(files.copy_default());
        PoweredBoard::SetUp();
        placeholder_log = PlaceholderLog{};
        saved_tx_ = Transmitter;
    }
    void TearDown() override {
        placeholder_model = nullptr;
        Transmitter = saved_tx_;
    }
    // The model the firmware reads at start-up, on `protocol` served from
    // the test image `image` (in place of the emulator's `name`.mod).
    void use_protocol(u8 protocol, const std::string& name, const char* image, u8 num_channels) {
        files.put("protocol/" + name + ".mod", read_bytes(std::string(QV_TEST_MODULES "/") + image));
        model_ = {};
        model_.protocol = protocol;
        model_.num_channels = num_channels;
        for (Limit& l : model_.limits) MIXER_SetDefaultLimit(&l);
        MIXER_InitMixer(&model_.mixers[0], 0);  // channel 1 from the aileron stick
        placeholder_model = &model_;
    }
    void boot_until(sim::Time off_at) {
        mcu().sched.at(off_at, [] { sim::board().set_power_switch(false); });
        try {
            tazu_firmware_main();
        } catch (const sim::Halt& h) {
            EXPECT_EQ(h.status, 0) << h.why;
        }
    }
    ModuleVolume files;

  private:
    struct Model model_;
    Transmitter_t saved_tx_;
};

}  // namespace qvtest

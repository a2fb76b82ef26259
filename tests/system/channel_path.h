// Fixture for the channel path from a stick to the module port: the firmware
// boots from main on the default volume, either with its own first model or
// with one whose channel 1 follows the aileron stick, the protocol's image
// linked against this test binary.
#pragma once
#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "support/board.h"
#include "support/module_volume.h"
#include "support/screen.h"

int tazu_firmware_main(void);

namespace qvtest {

class ChannelPath : public PoweredBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(files.copy_default());
        PoweredBoard::SetUp();
    }
    // Serves `name`.mod from the test image `image`, in place of the emulator's.
    void use_image(const std::string& name, const char* image) {
        files.put("protocol/" + name + ".mod", module_image(image));
    }
    // The first model becomes one on `name` with `num_channels` channels,
    // channel 1 from the aileron stick.
    void use_protocol(const std::string& name, const char* image, int num_channels) {
        use_image(name, image);
        const std::string ini = "name=Path\n[radio]\nprotocol=" + name + "\nnum_channels=" +
                                std::to_string(num_channels) + "\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n";
        files.put("models/model1.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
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
};

}  // namespace qvtest

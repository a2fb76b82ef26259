// The terminal UI's protocol line for the wired protocols, read from the
// frames the protocol units put on the simulated USART1.
#include <string>
#include <vector>

#include "emu/extension.h"
#include "emu/run.h"
#include "protocol/crsf_uart.h"
#include "protocol/sumd_uart.h"
#include "support/mixer_lines.h"
#include "support/module_port.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"

namespace {

// Runs CRSF and SUMD in turn on the simulated module port with fixed channel values and compares
// the text of the "wired" extension's panel with them. SetUp sets the outputs, finds the extension
// by its name and attaches it to run_ before a protocol sends; the test then starts and stops both
// protocols on that one attachment.
class WiredPanel : public qvtest::ModulePort {
  protected:
    void SetUp() override {
        ModulePort::SetUp();
        qvtest::open_limits();
        qvtest::fixed_output(0, -100);
        qvtest::fixed_output(2, 100);
        qvtest::fixed_output(3, 50);
        for (const emu::Extension& e : emu::extensions())
            if (std::string(e.name) == "wired") wired_ = &e;
        ASSERT_NE(wired_, nullptr);
        wired_->attach(run_);
    }
    std::vector<std::string> panel() const { return wired_->panel(); }

  private:
    emu::Options opt_;
    // Takes opt_ in its initialiser, so opt_ has to stay declared before it.
    emu::Run run_{opt_};
    const emu::Extension* wired_ = nullptr;
};

TEST_F(WiredPanel, ShowsTheFrameRateAndTheFirstChannelsOfTheLastFrame) {
    EXPECT_TRUE(panel().empty());
    // Outputs 0, 2 and 3 from SetUp are the first, third and fourth numbers of the line; output 1
    // is not set there and reads 0.
    struct Row {
        const char* name;
        uintptr_t (*cmds)(enum ProtoCmds);
        std::vector<std::string> lines;
    } rows[] = {
        {"CRSF", CRSF_Cmds, {"CRSF 250 frames/s", "last %: -100 0 100 50 0 0 0 0"}},
        {"SUMD", SUMD_Cmds, {"SUMD 100 frames/s", "last %: -100 0 100 50 0 0 0 0"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CLOCK_StartMixer();
        r.cmds(PROTOCMD_INIT);
        run_for(sim::ms(1500));
        EXPECT_EQ(panel(), r.lines);
        CLOCK_StopTimer();
        r.cmds(PROTOCMD_DEINIT);
        // Outlasts the clearing time, so the SUMD row starts from an empty panel.
        run_for(sim::ms(1100));
        EXPECT_TRUE(panel().empty()) << "a second without frames clears the line";
    }
}

}  // namespace

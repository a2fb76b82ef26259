// Rescue mode from main(): ENTER held at power-on, or a volume that does not
// mount, makes the transmitter a disk that a computer probes, reads and
// repairs, until the power switch is turned off.
#include "protocol/protocol.h"
#include "support/board.h"
#include "support/usb_disk.h"
#include "support/volume.h"

// Runs the whole firmware against a simulated board, with the computer's side scripted in advance.
// Each test prepares the flash and powers on, then the fixture queues the disk probe, schedules
// later events and enters the firmware's main. Results land in captured variables, which are
// checked once main has ended.
int tazu_firmware_main(void);

namespace {

using sim::MassStorageHost;

class Rescue : public qvtest::PoweredBoard {
  protected:
    // Boots with the cable in; the computer probes the disk, then does `work`.
    void boot_and_probe(std::function<void()> work = nullptr) {
        board().usb_host.log = [this](const std::string& line) { log_.push_back(line); };
        board().usb_host.plug(true);
        // The job calls `next` only from the probe's callback, so the queue is held until the
        // probe has finished.
        board().usb_host.queue([this](std::function<void()> next) {
            board().usb_disk.probe([this, next](bool ok) {
                probed_ = ok;
                next();
            });
        });
        // Everything is scheduled before main is entered, because this thread is then inside the
        // firmware: `work` at 1000 ms, power off at 3000 ms.
        if (work) mcu().sched.at(sim::ms(1000), work);
        mcu().sched.at(sim::ms(3000), [] { sim::board().set_power_switch(false); });
        try {
            tazu_firmware_main();
        } catch (const sim::Halt& h) {
            EXPECT_EQ(h.status, 0) << h.why;
        }
    }
    qvtest::Volume volume_;
    bool probed_ = false;
    std::vector<std::string> log_;
};

TEST_F(Rescue, EnterHeldAtPowerOnOffersTheHealthyVolume) {
    QV_REQUIRE_TOOLS();
    ASSERT_TRUE(volume_.copy_default());
    volume_.fit();
    cm3_host_power_on();
    board().press(sim::Button::Enter);
    sim::Bytes block0;
    boot_and_probe([&block0] {
        board().usb_host.queue([&block0](std::function<void()> next) {
            board().usb_disk.command(MassStorageHost::read10(0, 1), [&block0, next](sim::ScsiResult r) {
                block0 = r.data;
                next();
            });
        });
    });
    EXPECT_TRUE(probed_);
    // 2048 blocks of 4096 bytes make 8 MiB.
    EXPECT_EQ(board().usb_disk.block_count, 2048u);
    EXPECT_EQ(board().usb_disk.block_size, 4096u);
    EXPECT_EQ(block0, sim::flash_store().logical(0, 4096));
    EXPECT_EQ(Model.protocol, PROTOCOL_NONE) << "no model, no protocol";
    EXPECT_GT(now(), sim::ms(3000)) << "the power switch ends it";
}

TEST_F(Rescue, ABlankChipBecomesADiskTheComputerCanFormat) {
    // No volume is copied in and ENTER is not pressed, so only the failed mount can lead to rescue
    // mode.
    sim::fit_flash(*sim::flash_chip_for(0xEF4017), std::make_shared<sim::FlashStore>(8u << 20));
    cm3_host_power_on();
    sim::Bytes boot(4096, 0);
    boot[510] = 0x55, boot[511] = 0xAA;
    bool written = false;
    boot_and_probe([&] {
        board().usb_host.queue([&](std::function<void()> next) {
            board().usb_disk.command(MassStorageHost::write10(0, boot), [&, next](sim::ScsiResult r) {
                written = r.passed();
                next();
            });
        });
    });
    EXPECT_TRUE(probed_) << "a blank chip still has 2048 blocks";
    EXPECT_TRUE(written);
    // Compares the stored bytes as well, since a passed status alone would not prove that the
    // block reached flash.
    EXPECT_EQ(sim::flash_store().logical(0, 4096), boot);
}

}  // namespace

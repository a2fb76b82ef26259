// A host power-on is a true reset: the firmware's data as linked, its bss
// zero, whatever the last run left there.
#include <cstring>

#include "cm3/rcc.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer.h"
#include "protocol/protocol.h"
#include "sim/mcu/firmware_ram.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"

namespace {

// Checks that a simulated power-on restores the firmware's memory. One test confirms that sample
// globals lie inside the data and bss ranges reported by firmware_ram(); the other changes such
// globals, powers on again and compares them with their linked or zero state. The second result
// depends on the first, since a global outside those ranges would not be restored.
class TrueReset : public qvtest::PoweredBoard {};

// Taking a reference keeps an array's type, so sizeof covers the whole of raw or Channels and not
// just a pointer. Padding bytes are checked too.
template <typename T>
bool all_zero(const T& object) {
    const auto* b = reinterpret_cast<const volatile unsigned char*>(&object);
    for (size_t i = 0; i < sizeof object; ++i)
        if (b[i]) return false;
    return true;
}

TEST_F(TrueReset, EveryFirmwareGlobalLiesInTheRestoredRam) {
    struct Row {
        const char* name;
        const volatile void* at;
        bool initialised;
    };
    // A global with a nonzero initial value belongs in data; the others belong in bss.
    const Row rows[] = {
        {"Transmitter", &Transmitter, true},
        {"rcc_apb1_frequency (peripheral library)", &rcc_apb1_frequency, true},
        {"Model", &Model, false},
        {"raw", raw, false},
        {"Channels", Channels, false},
        {"proto_state", &proto_state, false},
        {"msecs", &msecs, false},
    };
    const sim::FirmwareRam ram = sim::firmware_ram();
    EXPECT_LT(ram.data, ram.data_end);
    EXPECT_LT(ram.bss, ram.bss_end);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto at = reinterpret_cast<uintptr_t>(r.at);
        // The end addresses are exclusive.
        const bool in_data = at >= ram.data && at < ram.data_end;
        const bool in_bss = at >= ram.bss && at < ram.bss_end;
        EXPECT_TRUE(r.initialised ? in_data : in_bss);
    }
}

TEST_F(TrueReset, APowerOnPutsBackWhatARunChanged) {
    Transmitter_t as_linked;
    // The copy must be taken before the firmware runs, while the settings still hold their linked
    // values.
    std::memcpy(&as_linked, &Transmitter, sizeof as_linked);
    PWR_Init();
    CLOCK_Init();
    run_for(sim::ms(20));
    Model.num_channels = 7;
    Transmitter.current_model = 9;
    raw[1] = 1234;
    Channels[0] = -10000;
    proto_state = PROTO_STATE_LOADED;
    // These two make sure that the run really changed the tick and the bus frequency; otherwise
    // the checks after power-on would prove nothing.
    ASSERT_NE(msecs, 0u);
    ASSERT_NE(rcc_apb1_frequency, 8000000u);

    cm3_host_power_on();
    EXPECT_EQ(std::memcmp(&Transmitter, &as_linked, sizeof as_linked), 0);
    EXPECT_EQ(rcc_apb1_frequency, 8000000u);
    EXPECT_TRUE(all_zero(Model));
    EXPECT_TRUE(all_zero(raw));
    EXPECT_TRUE(all_zero(Channels));
    EXPECT_EQ(proto_state, 0);
    EXPECT_EQ(msecs, 0u);
}

}  // namespace

// The analogue inputs through the simulated pots, ADC and DMA ring.
#include "inputs.h"
#include "inputs_board.h"
#include "misc/misc.h"
#include "target/drivers/input/analog.h"

namespace {

using qvtest::InputsBoard;
using qvtest::kRingTime;
using sim::Stick;

// Moves a simulated pot, lets the DMA fill the ring and reads the result through the firmware's
// own filter. A pot at rest gives 2048, and one percent of travel is 16 codes.
class Analog : public InputsBoard {
  protected:
    void settle() {
        // One whole ring time and a little more replaces each entry from before the change;
        // filtering earlier would mix old and new positions.
        run_for(kRingTime + sim::us(50));
        ADC_Filter();
    }
    // Entries of `slot` in the ring that hold `code`.
    static int entries_with(int slot, u16 code) {
        int n = 0;
        // The ring holds scan after scan, each with one entry per channel, so a slot recurs every
        // NUM_ADC_CHANNELS entries.
        for (int scan = 0; scan < ADC_OVERSAMPLE_SCANS; ++scan)
            n += adc_array_oversample[scan * NUM_ADC_CHANNELS + slot] == code;
        return n;
    }
};

TEST_F(Analog, EachPotFeedsItsSlotThroughTheRing) {
    struct Row {
        const char* name;
        Stick stick;
        int percent, slot;
        u16 raw;
    } rows[] = {
        {"right horizontal is aileron", Stick::RightH, 50, 0, 2048 + 800},
        {"left vertical is input 2", Stick::LeftV, -25, 1, 2048 - 400},
        {"right vertical is wired reversed", Stick::RightV, 100, 2, 2048 - 1600},
        {"left horizontal is wired reversed", Stick::LeftH, -100, 3, 2048 + 1600},
        {"knob", Stick::Aux2, 10, 4, 2048 + 160},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        board().set_stick(r.stick, r.percent);
        settle();
        EXPECT_EQ(adc_array_raw[r.slot], r.raw);
        // Inputs count from 1 and slots from 0.
        EXPECT_EQ(CHAN_ReadRawInput(r.slot + 1), r.raw);
        board().set_stick(r.stick, 0);
    }
    settle();
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(adc_array_raw[slot], 2048) << "slot " << slot;
    EXPECT_EQ(adc_array_raw[5], 0) << "the temperature sensor is off after seeding";
}

TEST_F(Analog, RingRefreshesOneScanEveryHundredFortySevenMicroseconds) {
    // The stick must not move exactly when a scan is taken, or the count could be off by one.
    run_for(sim::us(3));  // off a scan boundary
    board().set_stick(Stick::RightH, 30);
    const u16 code = 2048 + 480;
    const sim::Time scan = kRingTime / ADC_OVERSAMPLE_SCANS;
    run_for(5 * scan);
    EXPECT_EQ(entries_with(0, code), 5);
    run_for(5 * scan);
    EXPECT_EQ(entries_with(0, code), 10);
}

TEST_F(Analog, FilterAveragesTheTenScansTruncating) {
    for (int scan = 0; scan < ADC_OVERSAMPLE_SCANS; ++scan) {
        board().set_stick(Stick::Aux2, scan < 3 ? 1 : 0);  // three scans 16 codes up
        run_for(kRingTime / ADC_OVERSAMPLE_SCANS);
    }
    ADC_Filter();
    // The sum is 48 codes too high over ten scans, 4.8 on average, which truncates to 4.
    EXPECT_EQ(adc_array_raw[4], 2048 + 3 * 16 / 10);
}

// The calibration is given as max, min and zero. The divisor is 99 % of the span on the stick's
// side: 1600 becomes 1584, so 50 % reads 800 * 10000 / 1584 = 5050, and full travel, 10101, is
// clamped to 10000. With zero at 2448 the lower span is 2000 and its divisor 1980. An empty span
// reads 0 in place of a division by zero.
TEST_F(Analog, NormalisationWithCalibration) {
    struct Row {
        const char* name;
        int input;
        StickCalibration cal;
        int percent;  // of the pot feeding `input`
        s32 expected;
    } rows[] = {
        {"centre reads 0", INP_AILERON, {3648, 448, 2048}, 0, 0},
        {"full travel clamps at +100 %", INP_AILERON, {3648, 448, 2048}, 100, 10000},
        {"half travel", INP_AILERON, {3648, 448, 2048}, 50, 800 * 10000 / 1584},
        {"below zero is negative", INP_ELEVATOR, {3648, 448, 2048}, -50, -(800 * 10000 / 1584)},
        {"zero 0 means the midpoint", INP_ELEVATOR, {3648, 448, 0}, 50, 800 * 10000 / 1584},
        {"throttle at max reads -100 %", INP_THROTTLE, {3648, 448, 2048}, -100, -10000},
        {"throttle up reads +100 %", INP_THROTTLE, {3648, 448, 2048}, 100, 10000},
        {"rudder pot reversed, inversion restores the sign", INP_RUDDER, {3648, 448, 2048}, 50, 800 * 10000 / 1584},
        {"off-centre zero, centre stick", INP_AUX2, {3648, 448, 2448}, 0, -(400 * 10000 / 1980)},
        {"off-centre zero, full high", INP_AUX2, {3648, 448, 2448}, 100, 10000},
        {"off-centre zero, full low", INP_AUX2, {3648, 448, 2448}, -100, -10000},
        {"max equal to zero gives 0", INP_AILERON, {2048, 448, 2048}, 50, 0},
        {"min equal to zero gives 0", INP_AILERON, {3648, 2048, 2048}, -50, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Transmitter.calibration[r.input - 1] = r.cal;
        // Relies on the sticks being numbered in the order of the inputs, one lower.
        board().set_stick(static_cast<Stick>(r.input - 1), r.percent);
        settle();
        EXPECT_EQ(CHAN_ReadInput(r.input), r.expected);
        board().set_stick(static_cast<Stick>(r.input - 1), 0);
        // The calibration is global, so it is put back before the next row.
        Transmitter.calibration[r.input - 1] = qvtest::kDefaultCalibration;
    }
}

TEST_F(Analog, AbsentInputReadsRawZero) {
    board().set_stick(Stick::Aux2, 40);
    settle();
    Transmitter.ignore_src |= 1u << INP_AUX2;
    EXPECT_EQ(CHAN_ReadRawInput(INP_AUX2), 0);
    // (0 - 2048) * 10000 / 1584 is about -12929, which is clamped.
    EXPECT_EQ(CHAN_ReadInput(INP_AUX2), -10000);  // raw 0 against the calibration
}

TEST_F(Analog, BatteryVoltageReadsWithinOneStepOfTheDividerSetting) {
    for (unsigned mv : {3300u, 6199u, 6200u, 6599u, 6600u, 8000u, 8400u, 12000u}) {
        SCOPED_TRACE(mv);
        board().set_battery_mv(mv);
        settle();
        // One step of the converter is 3.24 mV, hence the 3 mV allowed either way. A raw value of
        // 2351 gives 7617 + 382 = 7999 mV.
        EXPECT_EQ(PWR_ReadVoltage(), adc_array_raw[ADC_BATTERY_SLOT] * 324u / 100u + 382u);
        EXPECT_LE(PWR_ReadVoltage(), mv + 3);
        EXPECT_GE(PWR_ReadVoltage() + 3, mv);
    }
}

// Powers the board up with a given battery and returns the seed the start-up leaves. The battery
// is set before the init calls because the seed is stirred within them, and the fixed starting
// value leaves the inputs as the cause of a difference.
u32 seed_after_boot(unsigned battery_mv) {
    constexpr u32 kStart = 0xb2c54a2f;
    cm3_host_power_on();
    sim::board().set_battery_mv(battery_mv);
    rand_seed = kStart;
    PWR_Init();
    CLOCK_Init();
    CHAN_Init();
    EXPECT_NE(rand_seed, kStart);
    return rand_seed;
}

TEST_F(Analog, RandomSeedRepeatsForTheSameInputsAndTakesUpTheBattery) {
    const u32 at_8v = seed_after_boot(8000);
    EXPECT_EQ(seed_after_boot(8000), at_8v);
    EXPECT_NE(seed_after_boot(7000), at_8v);
}

}  // namespace

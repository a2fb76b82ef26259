// Built-in and add-on switches through the simulated contacts and matrix.
#include <string>

#include "inputs.h"
#include "inputs_board.h"
#include "target/drivers/input/addon_switch.h"

namespace {

using qvtest::InputsBoard;
using sim::Switch;

class Switches : public InputsBoard {
  protected:
    // Sources first..first+n-1 read as "only `active` is on".
    static void expect_only(int first, int n, int active) {
        // An `active` outside the range, such as -1, expects every source in it to be off.
        for (int src = first; src < first + n; ++src)
            EXPECT_EQ(CHAN_ReadInput(src), src == active ? 10000 : -10000) << "source " << src;
    }
};

struct SwitchRow {
    const char* name;
    Switch sw;
    int first_source, positions;
};

TEST_F(Switches, EveryBuiltInPositionReadsAsItsOwnSource) {
    const SwitchRow rows[] = {
        {"HOLD", Switch::Hold, INP_HOLD0, 2},   {"TRN", Switch::Trn, INP_TRN0, 2},
        {"FMODE", Switch::Fmode, INP_FMOD0, 3}, {"MIX", Switch::Mix, INP_MIX0, 3},
        {"GEAR", Switch::Gear, INP_GEAR0, 2},   {"AIL DR", Switch::AilDr, INP_AIL_DR0, 2},
    };
    for (const SwitchRow& r : rows) {
        // Checks the board's own position count against the table first, so a mismatch is not
        // mistaken for a wrong reading.
        ASSERT_EQ(board().switch_positions(r.sw), r.positions);
        for (int pos = 0; pos < r.positions; ++pos) {
            SCOPED_TRACE(std::string(r.name) + " position " + std::to_string(pos));
            ASSERT_TRUE(board().set_switch(r.sw, pos));
            expect_only(r.first_source, r.positions, r.first_source + pos);
            EXPECT_EQ(CHAN_ReadRawInput(r.first_source + pos), 1);
        }
        board().set_switch(r.sw, 0);
    }
}

TEST_F(Switches, InitMarksExactlyTheAddOnSourcesAbsent) {
    // Leftover bits 0 and 2 must be gone afterwards: CHAN_Init() has to assign the mask, not add
    // to it. 0x3f << 20 is bits 20 to 25, INP_SWA0 to INP_SWB2.
    Transmitter.ignore_src = 0x5;
    CHAN_Init();
    EXPECT_EQ(Transmitter.ignore_src, 0x3fu << 20);
    ScanButtons();
    for (int src = INP_SWA0; src <= INP_SWB2; ++src) EXPECT_EQ(CHAN_ReadRawInput(src), 0) << src;
}

TEST_F(Switches, ConfigurationOnlyClearsBitsAndUnknownTextResets) {
    // Switch A has bits 20 to 22 and B bits 23 to 25. "2x2" clears the first two of each, leaving
    // 22 and 25; "3x1" clears B's three. One after the other they leave just 22, and a smaller
    // configuration after "3x2" brings nothing back. "3X2" with a capital X is unknown text and
    // marks all six absent again.
    struct Row {
        const char* name;
        const char* texts[2];
        u32 absent;
    } rows[] = {
        {"2x2", {"2x2", nullptr}, (1u << 22) | (1u << 25)},
        {"3x1", {"3x1", nullptr}, (1u << 20) | (1u << 21) | (1u << 22)},
        {"3x2", {"3x2", nullptr}, 0},
        {"2x2 then 3x1", {"2x2", "3x1"}, 1u << 22},
        {"3x2 then 2x2", {"3x2", "2x2"}, 0},
        {"3x2 then unknown", {"3x2", "3X2"}, 0x3fu << 20},
        {"empty", {"", nullptr}, 0x3fu << 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Transmitter.ignore_src = 0x3fu << 20;
        for (const char* t : r.texts)
            if (t) CHAN_SetSwitchCfg(t);
        EXPECT_EQ(Transmitter.ignore_src, r.absent);
    }
}

TEST_F(Switches, SwitchGeometryFollowsTheAddOnConfiguration) {
    struct Row {
        const char* cfg;
        int positions_a, positions_b;
    } rows[] = {{"2x2", 2, 2}, {"3x1", 0, 3}, {"3x2", 3, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cfg);
        // A configuration only clears bits, so without this reset the sources of the previous row
        // would stay present.
        CHAN_SetSwitchCfg("");
        CHAN_SetSwitchCfg(r.cfg);
        // 0 positions means that no switch A is fitted; its absent bit is checked in place of a
        // position count.
        if (r.positions_a) EXPECT_EQ(INPUT_NumSwitchPos(INP_SWA0), r.positions_a);
        else EXPECT_NE(Transmitter.ignore_src & (1u << INP_SWA0), 0u);
        EXPECT_EQ(INPUT_NumSwitchPos(INP_SWB0), r.positions_b);
        EXPECT_EQ(INPUT_NumSwitchPos(INP_FMOD0), 3);
    }
}

TEST_F(Switches, AddOnSwitchesReadThroughTheMatrixInEachConfiguration) {
    struct Row {
        const char* name;
        sim::AddonSwitches fitted;
        const char* cfg;
        int positions_a, positions_b;
    } rows[] = {
        {"two 2-position", sim::AddonSwitches::TwoByTwo, "2x2", 2, 2},
        {"one 3-position", sim::AddonSwitches::ThreeByOne, "3x1", 0, 3},
        {"two 3-position", sim::AddonSwitches::ThreeByTwo, "3x2", 3, 3},
    };
    for (const Row& r : rows) {
        // The contacts on the board and the firmware's configuration are set separately and have
        // to agree.
        board().fit_addon_switches(r.fitted);
        CHAN_SetSwitchCfg("");
        CHAN_SetSwitchCfg(r.cfg);
        ASSERT_EQ(board().switch_positions(Switch::SwA), r.positions_a);
        ASSERT_EQ(board().switch_positions(Switch::SwB), r.positions_b);
        // Runs once even without a switch A, so that B's positions are still tried.
        for (int a = 0; a < std::max(r.positions_a, 1); ++a) {
            for (int b = 0; b < r.positions_b; ++b) {
                SCOPED_TRACE(std::string(r.name) + " A" + std::to_string(a) + " B" + std::to_string(b));
                if (r.positions_a) board().set_switch(Switch::SwA, a);
                board().set_switch(Switch::SwB, b);
                // This call is also the scan that samples the new contacts; the two checks below
                // depend on it.
                EXPECT_EQ(ScanButtons(), 0u) << "the add-on contacts never look like buttons";
                expect_only(INP_SWA0, 3, r.positions_a ? INP_SWA0 + a : -1);
                expect_only(INP_SWB0, 3, INP_SWB0 + b);
            }
        }
    }
}

TEST_F(Switches, HoldingAButtonFreezesTheAddOnState) {
    CHAN_SetSwitchCfg("3x2");
    board().set_switch(Switch::SwA, 0);
    // Stores position 0 as the state that the held button must then preserve.
    ScanButtons();
    board().press(sim::Button::Left);  // on row PC6, which the add-on scan drives
    board().set_switch(Switch::SwA, 2);
    // Left is button 9, hence bit 8. Its contact shares the row with the add-on scan, so the
    // sources keep showing position 0 although the switch is at 2, until a scan with the button
    // up.
    EXPECT_EQ(ScanButtons(), 1u << 8);
    expect_only(INP_SWA0, 3, INP_SWA0);
    board().release(sim::Button::Left);
    ScanButtons();
    expect_only(INP_SWA0, 3, INP_SWA0 + 2);
}

TEST_F(Switches, AddOnScanLeavesTheRowPinAsAPulledUpInput) {
    CHAN_SetSwitchCfg("3x2");
    ScanButtons();
    // gpio[2] is port C. Pin 6 is also a button row, so it must go back to an input that a pressed
    // button can pull low.
    const sim::GpioPort& pc = mcu().gpio[2];
    EXPECT_EQ(pc.kind(6), sim::GpioPort::Kind::Pull);
    EXPECT_TRUE(pc.level(6));
}

}  // namespace

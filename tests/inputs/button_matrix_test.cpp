// The matrix scan sees exactly the buttons held on the simulated board.
#include <string>

#include "buttons.h"
#include "inputs_board.h"
#include "sim/board/controls.h"

namespace {

using qvtest::InputsBoard;

// Presses buttons on the simulated board and compares the whole word ScanButtons() returns, so a
// stray extra bit fails as surely as a missing one. Buttons are numbered from 1, so button n is
// expected in bit n - 1. The last test looks instead at how the scan leaves the pins it drove.
class Matrix : public InputsBoard {};

TEST_F(Matrix, EachButtonAloneSetsItsOwnBit) {
    const char* names[] = {"TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+", "TRIMRH-",
                           "TRIMRH+", "LEFT",    "RIGHT",   "DOWN",    "UP",      "ENTER",   "EXIT"};
    for (int n = BUT_TRIM_LV_NEG; n <= BUT_EXIT; ++n) {
        SCOPED_TRACE(names[n - 1]);
        const auto b = static_cast<sim::Button>(n);
        board().press(b);
        EXPECT_EQ(ScanButtons(), 1u << (n - 1));
        board().release(b);
        EXPECT_EQ(ScanButtons(), 0u);
    }
}

TEST_F(Matrix, EnterHeldSetsBitTwelve) {
    board().press(sim::Button::Enter);
    EXPECT_EQ(ScanButtons(), 0x1000u);
}

TEST_F(Matrix, ButtonsOnDifferentColumnsAndRowsReadTogether) {
    board().press(sim::Button::TrimLvNeg);  // column PB8, row PC6
    board().press(sim::Button::Exit);       // column PB6, row PC8
    EXPECT_EQ(ScanButtons(), (1u << (BUT_TRIM_LV_NEG - 1)) | (1u << (BUT_EXIT - 1)));
}

TEST_F(Matrix, ScanLeavesTheColumnsReleasedHigh) {
    board().press(sim::Button::Up);
    ScanButtons();
    // gpio[1] is port B, whose pins 5 to 8 are the columns. An open-drain output written high lets
    // go of its line, so an idle column pulls no row low.
    const sim::GpioPort& pb = mcu().gpio[1];
    for (int pin = 5; pin <= 8; ++pin) {
        EXPECT_TRUE(pb.open_drain(pin)) << pin;
        EXPECT_EQ(pb.odr() & (1u << pin), 1u << pin) << pin;
    }
}

}  // namespace

// The range test page: refused without a power amplifier, and otherwise the
// model's power lowered while the test runs and restored however it ends.
#include "gui/open_page_fixture.h"
#include "protocol/protocol.h"

namespace {

using sim::Button;

// A DSMX model at 100 mW on a module marked as having a power amplifier, so that a range test is
// possible. Tests change single settings before they open the page.
class RangePage : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        Model.protocol = PROTOCOL_DSMX;  // no image loaded: the page lowers the power itself
        Model.radio = CYRF6936;
        Model.tx_power = TXPOWER_100mW;
        // A mask with one bit per module, at the module's own number.
        Transmitter.module_poweramp = 1u << CYRF6936;
    }
};

TEST_F(RangePage, WithoutAPowerAmplifierNoTestIsPossible) {
    // The radio and its amplifier bit stay as SetUp left them; the other protocol is enough for
    // the page to refuse.
    Model.protocol = PROTOCOL_CRSF;
    open(PAGEID_RANGE);
    EXPECT_EQ(text(0), "Range Test");
    EXPECT_EQ(text(2), "No range test possible.");
    tap(Button::Enter);
    EXPECT_EQ(text(2), "No range test possible.");
    EXPECT_EQ(Model.tx_power, TXPOWER_100mW);
}

TEST_F(RangePage, EnterStartsAndStopsTheTest) {
    open(PAGEID_RANGE);
    EXPECT_EQ(text(2), "Press ENT to start test.");
    tap(Button::Enter);
    // The power drops on the key press itself; the text follows with the next refresh.
    EXPECT_EQ(Model.tx_power, TXPOWER_100uW);
    GUI_RefreshScreen();
    EXPECT_EQ(text(2), "Power reduced to 100uW");
    EXPECT_EQ(text(3), "from 100mW");
    EXPECT_EQ(text(4), "Press ENT to stop test.");
    tap(Button::Enter);
    EXPECT_EQ(Model.tx_power, TXPOWER_100mW);
    GUI_RefreshScreen();
    EXPECT_EQ(text(2), "Press ENT to start test.");
}

TEST_F(RangePage, LeavingOrPoweringOffRestoresThePower) {
    struct Row {
        const char* name;
        void (*end)();
    } rows[] = {
        {"EXIT", [] { tap(Button::Exit); }},
        {"power-off", [] { PAGE_Test(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Not the 100 mW of SetUp, so the value restored must be the one found when the test
        // began.
        Model.tx_power = TXPOWER_30mW;
        open(PAGEID_RANGE);
        tap(Button::Enter);
        ASSERT_EQ(Model.tx_power, TXPOWER_100uW);
        r.end();
        EXPECT_EQ(Model.tx_power, TXPOWER_30mW);
        // Starts the next round from the main page, whichever page the last one ended on.
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    }
}

}  // namespace

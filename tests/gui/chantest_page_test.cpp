// The channel monitor: which items each view lists, their values in
// percent as the mixer and the inputs change, and switching views.
#include "gui/open_page_fixture.h"

namespace {

using sim::Button;

// Opens the channel monitor on channel and input values that the tests write directly into
// Channels and raw. What a view lists comes from the model's templates, the mask of ignored inputs
// and the trainer settings, so SetUp fixes those after the base fixture's own setup. A test then
// opens the page, changes values or presses keys, and calls refresh, which runs the page event
// before the redraw so that new values reach the screen text.
class Chantest : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        memset(Channels, 0, sizeof Channels);
        memset(raw, 0, sizeof raw);
        for (int ch = 0; ch < 4; ++ch) Model.templates[ch] = MIXERTEMPLATE_SIMPLE;
        // Six mask bits starting at INP_SWA0 hide six of the 25 inputs, which leaves the 19 that
        // the stick view test counts.
        Transmitter.ignore_src = 0x3fu << INP_SWA0;
        pagemem.u.chantest_page.type = MONITOR_MIXEROUTPUT;
    }
    static void refresh() {
        PAGE_Event();
        GUI_RefreshScreen();
    }
};

TEST_F(Chantest, MixerViewListsTheChannelsInUseInPercent) {
    open(PAGEID_CHANMON);
    // 10000 is 100 percent and fractions are dropped: 5099 shows 50, not 51, and -50 shows 0.
    Channels[0] = 5099;
    Channels[1] = -50;
    Channels[3] = -10000;
    refresh();
    EXPECT_EQ(text(0), "Mixer output          ->");
    EXPECT_EQ(pagemem.u.chantest_page.num_bars, 4);
    EXPECT_EQ(text(1), "Ch1      50 Ch2       0");
    EXPECT_EQ(text(2), "Ch3       0 Ch4    -100");
    EXPECT_EQ(text(3), "");
}

TEST_F(Chantest, ALongListKeepsEveryValueClearOfTheScrollbar) {
    Transmitter.ignore_src = 0;  // 25 inputs: 13 rows, more than the screen
    pagemem.u.chantest_page.type = MONITOR_RAWINPUT;
    open(PAGEID_CHANMON);
    // Column 22 must hold the value's last digit, leaving column 23, the last one, to the
    // scrollbar.
    for (int y = 1; y <= 11; ++y) EXPECT_EQ(line(y)[22], '0') << y;
}

TEST_F(Chantest, StickViewListsThePresentInputsAndAtMostEightTrainerChannels) {
    struct Row {
        const char* name;
        PPMInMode mode;
        u8 trainer;
        int items;
    } rows[] = {
        {"no trainer source", PPM_IN_OFF, 8, 19},
        {"four trainer channels", PPM_IN_SOURCE, 4, 23},
        {"a file's 12 trainer channels", PPM_IN_SOURCE, 12, 27},
    };
    // The 19 inputs stand alone without a trainer source, even with 8 channels set; 4 channels
    // give 23, and 12 are cut to 8, giving 27.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Model.ppmin_mode = r.mode;
        Model.num_ppmin_channels = r.trainer;
        pagemem.u.chantest_page.type = MONITOR_RAWINPUT;
        open(PAGEID_CHANMON);
        EXPECT_EQ(pagemem.u.chantest_page.num_bars, r.items);
        PAGE_Pop();
    }
}

TEST_F(Chantest, RightAndLeftSwitchViews) {
    open(PAGEID_CHANMON);
    raw[INP_AILERON] = 2500;
    tap(Button::Right);
    refresh();
    EXPECT_EQ(text(0), "Stick input           <-");
    EXPECT_EQ(text(1).substr(0, 11), "AIL      25");
    // The stick view is the last one, so a second Right stays there instead of wrapping.
    tap(Button::Right);
    EXPECT_EQ(pagemem.u.chantest_page.type, MONITOR_RAWINPUT);
    tap(Button::Left);
    refresh();
    EXPECT_EQ(text(0), "Mixer output          ->");
    tap(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

}  // namespace

// The main page and its configuration page over a layout set in the record:
// element sources out of range, channel display formats, toggles, the
// battery text, and the configuration list's delete and source steps.
#include "config/tx.h"
#include "gui/gui_fixture.h"
#include "mixer.h"
#include "pages/text/main_elements.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/input/channels.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

struct Elem {
    unsigned x, y, type;
    u8 src;
    u8 extra[3];
};

class MainPage : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        clear_model(1);
        memset(raw, 0, sizeof raw);
        strcpy(Model.name, "Trainer");
        Transmitter.splash_delay = 0;
        Transmitter.batt_alarm = 0;
    }
    static void layout(std::initializer_list<Elem> elems) {
        memset(&Model.pagecfg2, 0, sizeof Model.pagecfg2);
        int i = 0;
        for (const Elem& e : elems) {
            ELEM_SET(Model.pagecfg2.elem[i], e.x, e.y, e.type);
            Model.pagecfg2.elem[i].src = e.src;
            memcpy(Model.pagecfg2.elem[i].extra, e.extra, 3);
            ++i;
        }
    }
    static void open(PageID id = PAGEID_MAIN) {
        PAGE_Init();
        if (id != PAGEID_MAIN) PAGE_PushByID(id, 0);
        GUI_RefreshScreen();
    }
    static void pass() {
        PAGE_Event();
        GUI_RefreshScreen();
    }
};

TEST_F(MainPage, SourcesOutsideTheirRangeLeaveTheElementEmpty) {
    // A trim past the six, the configuration page's Delete on a trim and a
    // toggle, a bar past the 26 channels, a box past the 66 sources.
    layout({{0, 1, ELEM_VTRIM, 200, {}},
            {23, 1, ELEM_VTRIM, 255, {}},
            {1, 10, ELEM_HTRIM, 7, {}},
            {18, 2, ELEM_TOGGLE, 255, {1, 2, 0}},
            {10, 2, ELEM_BAR, 27, {}},
            {2, 4, ELEM_SMALLBOX, 67, {}}});
    raw[60 - 1] = 10000;
    open();
    pass();
    for (int y = 1; y < 12; ++y) EXPECT_EQ(line(y), std::string(24, ' ')) << y;
}

TEST_F(MainPage, AChannelBoxPrintsBoundedAndOnlyWithOneIntegerConversion) {
    struct Case {
        const char* format;
        s16 scale;
        const char* shows;  // the box at (2, 2), 6 wide
    } cases[] = {
        {"%3d%%", 100, "  0%  "},
        {"%3d%%", 0, "  0%  "},     // scale 0 reads as 100
        {"%999d", 100, "      "},   // 999 blanks, cut to the buffer and the box
        {"%s%d", 100, "  0%  "},    // a text conversion: the default format
        {"%d%d", 100, "  0%  "},    // two conversions: the default
        {"%n", 100, "  0%  "},
        {"Ch%03d", 100, "Ch000 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        strcpy(Model.limits[2].displayformat, c.format);
        Model.limits[2].displayscale = c.scale;
        layout({{2, 2, ELEM_SMALLBOX, 43, {}}});  // channel 3
        open();
        EXPECT_EQ(line(2).substr(2, 6), qvtest::glyphs(c.shows));
    }
}

TEST_F(MainPage, AToggleOnAThreePositionSwitchShowsTheIconOfThePositionThatIsOn) {
    // Source 6 onwards: three positions watched, icons 0, 5, 0.
    layout({{18, 2, ELEM_TOGGLE, 6, {0, 5, 0}}});
    raw[6] = 10000;
    open();
    pass();
    EXPECT_EQ(line(2).substr(18, 2), "  ");
    raw[6] = -10000;
    raw[7] = 10000;
    pass();
    EXPECT_NE(line(2).substr(18, 2), "  ");
}

TEST_F(MainPage, TheBatteryTextIgnoresARiseOf10mVOnly) {
    layout({{19, 11, ELEM_BATTERY, 0, {}}});
    CHAN_Init();
    // The divider reads once the DMA ring went round and the filter ran.
    const auto set_mv = [](unsigned mv) {
        board().set_battery_mv(mv);
        run_for(sim::ms(2));
        ADC_Filter();
    };
    set_mv(7500);
    open();
    EXPECT_EQ(line(11).substr(19, 4), " 7.5");  // 4 cells of " 7.50V"
    // Redrawn (chip transfers) or not, one 2 s scan after each change.
    struct Step {
        int mv;
        bool redrawn;
    } steps[] = {{7510, false}, {7530, true}, {7520, true}, {7400, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mv);
        set_mv(s.mv);
        scan_for(2100);
        PAGE_Event();
        EXPECT_EQ(transfers_of_refresh() > 0, s.redrawn);
    }
}

TEST_F(MainPage, DeletingTheSecondOfThreeBoxesRenumbersTheThird) {
    layout({{2, 2, ELEM_SMALLBOX, 41, {}}, {2, 4, ELEM_SMALLBOX, 42, {}}, {2, 6, ELEM_BIGBOX, 43, {}}});
    open(PAGEID_MAINCFG);
    EXPECT_EQ(line(3).substr(1, 4), qvtest::glyphs("Box3"));
    tap(Button::Down);
    // 42 to 41, past the telemetry (off) to 4, down to 0, then Delete.
    taps(Button::Left, 7);
    GUI_RefreshScreen();
    EXPECT_EQ(line(2).substr(13, 6), qvtest::glyphs("Delete"));
    tap(Button::Enter);
    GUI_RefreshScreen();
    EXPECT_EQ(Model.pagecfg2.elem[1].src, 43);
    EXPECT_FALSE(ELEM_USED(Model.pagecfg2.elem[2]));
    EXPECT_EQ(line(2).substr(1, 4), qvtest::glyphs("Box2"));
    EXPECT_EQ(line(3).substr(2, 5), qvtest::glyphs("Menu "));
}

TEST_F(MainPage, ABoxSourceSteppedUpFromTheLastTimerSkipsTelemetryWhenItIsOff) {
    layout({{2, 2, ELEM_SMALLBOX, 4, {}}});
    open(PAGEID_MAINCFG);
    tap(Button::Right);
    EXPECT_EQ(Model.pagecfg2.elem[0].src, 41);
    tap(Button::Left);
    EXPECT_EQ(Model.pagecfg2.elem[0].src, 4);
}

TEST_F(MainPage, ALayoutStartingAtTheOriginShowsNoElementsAndOnlyTheFixedRows) {
    layout({{0, 0, ELEM_SMALLBOX, 41, {}}, {2, 4, ELEM_SMALLBOX, 42, {}}});
    open();
    EXPECT_EQ(line(4), std::string(24, ' '));
    PAGE_PushByID(PAGEID_MAINCFG, 0);
    GUI_RefreshScreen();
    EXPECT_EQ(line(1).substr(2, 6), qvtest::glyphs("Menu 1"));
    EXPECT_EQ(line(9).substr(13, 4), qvtest::glyphs("Load"));
}

}  // namespace

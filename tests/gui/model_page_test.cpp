// Model setup's rules: the trainer's channel mapping, the mixer mode by
// model type, and the name keyboard under a dialog; the number rows of the
// pages it opens (video, trainer, helicopter), each stepping its own field
// within its range.
#include <string.h>

#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "gui/gui_fixture.h"
#include "mixer.h"
#include "pages/text/pages.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

// Opens model setup on a cleared model named "Trainer". The tests go through the keys from there,
// then read the global Model back and, where display matters, the line of the screen.
class ModelSetup : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        clear_model(1);
        strcpy(Model.name, "Trainer");
        Transmitter.splash_delay = 0;
        PAGE_Init();
        PAGE_PushByID(PAGEID_MODEL, 0);
    }
    // Selects row `row` (0 is the file row) and steps its value.
    static void step(int row, Button dir, int n = 1) {
        // DOWN is counted from the row selected now, so `row` is right only on a page just opened:
        // row 5 is five taps from the file row. Later moves in a test tap the keys themselves.
        taps(Button::Down, row);
        taps(dir, n);
    }
};

// Sixteen model channels are more than the map has entries, so a mapping that ran on by channel
// count would write past ppm_map and show up in the compare of the whole model.
TEST_F(ModelSetup, TrainerModeChannelMapsTheFirstEightChannelsAndNothingElse) {
    Model.num_channels = 16;
    // The variable Model hides the type of the same name, hence the `struct`.
    struct Model before;
    memcpy(&before, &Model, sizeof before);
    step(5, Button::Right);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_TRAIN1);
    for (int i = 0; i < MAX_PPM_IN_CHANNELS; ++i) EXPECT_EQ(Model.ppm_map[i], i);
    // The two fields allowed to change are copied into the snapshot, so the compare below fails on
    // any other byte that moved.
    memcpy(before.ppm_map, Model.ppm_map, sizeof before.ppm_map);
    before.ppmin_mode = Model.ppmin_mode;
    EXPECT_EQ(memcmp(&before, &Model, sizeof before), 0);
    tap(Button::Right);  // Stick: the four sticks, then none
    const s8 sticks[MAX_PPM_IN_CHANNELS] = {1, 2, 3, 4, -1, -1, -1, -1};
    EXPECT_EQ(memcmp(Model.ppm_map, sticks, sizeof sticks), 0);
}

// A plane's mixer mode row stays at advanced when stepped. The second half starts from a
// helicopter with standard mixing, set directly, and steps only the type: seven UP from row 10 is
// row 3.
TEST_F(ModelSetup, StandardMixingIsOnlyForHelicoptersAndLeavingHeliEndsIt) {
    Model.type = MODELTYPE_PLANE;
    step(10, Button::Right);
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    Model.type = MODELTYPE_HELI;
    Model.mixer_mode = MIXER_STANDARD;
    taps(Button::Up, 7);  // model type
    tap(Button::Right);
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
}

// The first ENTER opens the keyboard on the name, the second types a letter. After the dialog
// closes, the moves to DONE count from the same 'q' key, so both the text and the highlighted key
// have to survive it.
TEST_F(ModelSetup, ADialogOverTheKeyboardLeavesTheNameBeingTyped) {
    taps(Button::Down, 1);
    tap(Button::Enter);
    tap(Button::Enter);  // 'q', highlighted first
    PAGE_ShowLowBattDialog();  // its text goes through the shared buffer
    qvtest::close_dialog();
    taps(Button::Down, 3);
    taps(Button::Right, 2);
    tap(Button::Enter);  // DONE
    EXPECT_STREQ(Model.name, "Trainerq");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODEL);
    EXPECT_EQ(line(2).substr(14, 8), qvtest::glyphs("Trainerq"));
}

// One case: `row` counts from 0 under the page's header, and `key` is tapped `taps` times on it.
// `text` is padded to nine cells, so a digit left over from a longer value fails: -10 stepped to
// -7 must not leave its 0 behind.
struct NumberRow {
    const char* name;
    PageID page;
    PPMInMode ppmin_mode;
    int row;
    Button key;
    int taps;
    // A function rather than a value, because the parameters are built before the test fills
    // Model; it is read once before and once after the steps.
    int (*field)();
    int start, expect;
    const char* text;  // the value as shown
};

class NumberRows : public GuiFixture, public ::testing::WithParamInterface<NumberRow> {};

TEST_P(NumberRows, StepTheirOwnFieldWithinItsRange) {
    const NumberRow& r = GetParam();
    clear_model(1);
    Transmitter.splash_delay = 0;
    Model.type = MODELTYPE_HELI;
    Model.ppmin_mode = r.ppmin_mode;
    // Several of these starts sit on a limit, so one tap further shows the stop: video channel 7,
    // contrast -10, delta pulse 100.
    Model.ppmin_centerpw = 1500;
    Model.ppmin_deltapw = 100;
    Model.num_ppmin_channels = 8;
    Model.video_contrast = -10;
    Model.videoch = 7;
    Model.swashmix[0] = Model.swashmix[1] = Model.swashmix[2] = 60;
    // Taken before the page opens, so a field changed merely by opening it counts as moved too.
    struct Model before;
    memcpy(&before, &Model, sizeof before);
    PAGE_Init();
    PAGE_PushByID(r.page, 0);
    EXPECT_EQ(r.field(), r.start);
    taps(Button::Down, r.row + 1);  // the first selects the first row
    taps(r.key, r.taps);
    GUI_RefreshScreen();
    EXPECT_EQ(r.field(), r.expect);
    EXPECT_EQ(line(r.row + 1).substr(14, 9), qvtest::glyphs(r.text));
    // Nothing but the row's field (one or two bytes) moved.
    const auto* a = reinterpret_cast<const unsigned char*>(&before);
    const auto* b = reinterpret_cast<const unsigned char*>(&Model);
    // A step may change fewer bytes than its field has: 1500 to 1520 is 0x05DC to 0x05F0, one
    // byte. At a limit none moves.
    int moved = 0;
    for (size_t i = 0; i < sizeof before; ++i) moved += a[i] != b[i];
    EXPECT_LE(moved, 2);
}

int videoch() { return Model.videoch; }
int contrast() { return Model.video_contrast; }
int brightness() { return Model.video_brightness; }
int center() { return Model.ppmin_centerpw; }
int delta() { return Model.ppmin_deltapw; }
int ppm_channels() { return Model.num_ppmin_channels; }
// The page lists elevator above aileron, the reverse of their order in swashmix. All entries start
// at 60, so a row that stepped the wrong one would leave its own field at 60.
int ele_mix() { return Model.swashmix[1]; }
int ail_mix() { return Model.swashmix[0]; }

// The name of each row becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, NumberRows,
    ::testing::Values(
        NumberRow{"VideoChannelStopsAtSeven", PAGEID_VIDEOCFG, PPM_IN_OFF, 1, Button::Right, 2, videoch, 7, 7, "7        "},
        NumberRow{"VideoChannelDown", PAGEID_VIDEOCFG, PPM_IN_OFF, 1, Button::Left, 3, videoch, 7, 4, "4        "},
        NumberRow{"ContrastSigned", PAGEID_VIDEOCFG, PPM_IN_OFF, 2, Button::Right, 3, contrast, -10, -7, "-7       "},
        NumberRow{"ContrastStopsAtMinusTen", PAGEID_VIDEOCFG, PPM_IN_OFF, 2, Button::Left, 1, contrast, -10, -10,
                  "-10      "},
        NumberRow{"BrightnessBelowZero", PAGEID_VIDEOCFG, PPM_IN_OFF, 3, Button::Left, 2, brightness, 0, -2,
                  "-2       "},
        NumberRow{"CenterPulseInTens", PAGEID_TRAINCFG, PPM_IN_TRAIN1, 0, Button::Right, 2, center, 1500, 1520,
                  "1520     "},
        NumberRow{"DeltaPulseStopsAtItsLeast", PAGEID_TRAINCFG, PPM_IN_TRAIN1, 1, Button::Left, 1, delta, 100, 100,
                  "100      "},
        NumberRow{"ExtendChannelsDown", PAGEID_TRAINCFG, PPM_IN_SOURCE, 2, Button::Left, 3, ppm_channels, 8, 5,
                  "5        "},
        NumberRow{"ElevatorMixIsTheSecondField", PAGEID_TYPECFG, PPM_IN_OFF, 4, Button::Right, 1, ele_mix, 60, 61,
                  "61       "},
        NumberRow{"AileronMixIsTheFirstField", PAGEID_TYPECFG, PPM_IN_OFF, 5, Button::Left, 1, ail_mix, 60, 59,
                  "59       "}),
    [](const ::testing::TestParamInfo<NumberRow>& info) { return std::string(info.param.name); });

}  // namespace

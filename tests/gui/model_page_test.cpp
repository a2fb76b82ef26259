// Model setup's rules: the trainer's channel mapping, the mixer mode by
// model type, and the name keyboard under a dialog.
#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "gui/gui_fixture.h"
#include "mixer.h"
#include "pages/text/pages.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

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
        taps(Button::Down, row);
        taps(dir, n);
    }
};

TEST_F(ModelSetup, TrainerModeChannelMapsTheFirstEightChannelsAndNothingElse) {
    Model.num_channels = 16;
    struct Model before;
    memcpy(&before, &Model, sizeof before);
    step(5, Button::Right);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_TRAIN1);
    for (int i = 0; i < MAX_PPM_IN_CHANNELS; ++i) EXPECT_EQ(Model.ppm_map[i], i);
    memcpy(before.ppm_map, Model.ppm_map, sizeof before.ppm_map);
    before.ppmin_mode = Model.ppmin_mode;
    EXPECT_EQ(memcmp(&before, &Model, sizeof before), 0);
    tap(Button::Right);  // Stick: the four sticks, then none
    const s8 sticks[MAX_PPM_IN_CHANNELS] = {1, 2, 3, 4, -1, -1, -1, -1};
    EXPECT_EQ(memcmp(Model.ppm_map, sticks, sizeof sticks), 0);
}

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

}  // namespace

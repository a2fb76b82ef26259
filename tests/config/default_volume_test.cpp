// The default volume's model, template and layout files read without a
// failed line, and the working models are what they claim to be.
#include <string>

#include "config/ini.h"
#include "config/model_file.h"
#include "config/model_fixture.h"
#include "inputs.h"
#include "pages/text/main_elements.h"
#include "protocol/protocol.h"

namespace {

using DefaultVolume = qvtest::DefaultVolumeBoard;

// Accepts whatever pair it is given, so a nonzero parse result for the sound file can come only
// from the reader itself: a line it cannot split, or a file it cannot open.
int accept_all(void*, const char*, const char*, const char*) { return 1; }

TEST_F(DefaultVolume, EveryModelAndTemplateFileReadsWithoutAFailedLine) {
    std::string files[] = {"models/default.ini", "template/heli_std.ini", "template/plane.ini",
                           "template/multi.ini"};
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        // Zeroed for each file, so that nothing the handler gathered from one file reaches the
        // next.
        ModelReadState state{};
        EXPECT_EQ(CONFIG_IniParse(f.c_str(), model_ini_handler, &state), 0);
    }
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const std::string f = "models/model" + std::to_string(n) + ".ini";
        ModelReadState state{};
        EXPECT_EQ(CONFIG_IniParse(f.c_str(), model_ini_handler, &state), 0);
    }
    // Success is 1 for the layout reader but 0 for the parser, whose nonzero results name a failed
    // line.
    EXPECT_EQ(CONFIG_ReadLayout("layout/default.ini"), 1);
    EXPECT_EQ(CONFIG_IniParse("media/sound.ini", accept_all, nullptr), 0);
    EXPECT_EQ(volume_.fsck().status, 0) << volume_.fsck().out;
}

TEST_F(DefaultVolume, ModelOneIsAPpmPlaneAndModelTwoACrsfQuad) {
    CONFIG_ReadModel(1);
    EXPECT_STREQ(Model.name, "Plane PPM");
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_STREQ(PROTOCOL_GetName(Model.protocol), "PPM");
    int mixers = 0;
    // A slot with source 0 is free, so this counts the mixers the file filled.
    for (const Mixer& m : Model.mixers) mixers += m.src != 0;
    EXPECT_EQ(mixers, 8);
    EXPECT_EQ(Model.limits[2].safetysw, INP_HOLD1);
    // The file gives a name, so nothing had to be made up for the model and it still matches its
    // file.
    EXPECT_FALSE(CONFIG_IsModelChanged());

    CONFIG_ReadModel(2);
    EXPECT_STREQ(Model.name, "Quad CRSF");
    EXPECT_EQ(Model.type, MODELTYPE_MULTI);
    EXPECT_STREQ(PROTOCOL_GetName(Model.protocol), "CRSF");
    EXPECT_EQ(Model.num_channels, 8);
    EXPECT_EQ(Model.safety[INP_THROTTLE], 1);
    // No layout of its own: the default one.
    EXPECT_TRUE(ELEM_USED(Model.pagecfg2.elem[0]));
}

TEST_F(DefaultVolume, TheStandardHelicopterTemplateMakesAStandardModel) {
    CONFIG_ReadModel(3);
    ASSERT_EQ(CONFIG_ReadTemplate("heli_std.ini"), 1);
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_120);
    // No protocol names a stick order: elevator, aileron, throttle.
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_CYC2);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_CYC1);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_COMPLEX);
    // Template slots count from 0, so index 5 is channel 6, the third cyclic servo.
    EXPECT_EQ(Model.templates[5], MIXERTEMPLATE_CYC3);
    // The name comes from reading model 3 above. A template replaces mixers, templates and swash
    // settings but leaves the name alone.
    EXPECT_STREQ(Model.name, "Model3");
}

}  // namespace

// Reading model and template files: the value conventions and the rules of
// each section, through files on a real FAT volume.
#include <functional>

#include "config/model_fixture.h"
#include "inputs.h"
#include "pages/text/main_elements.h"

namespace {

using qvtest::ModelFile;

TEST_F(ModelFile, NameOnlyGivesTheDefaultsTheDefaultLayoutAndNoChange) {
    load("name=Heli 1\n");
    EXPECT_STREQ(Model.name, "Heli 1");
    // Filling in the default layout does not count as a change as long as the file gives the
    // model's name.
    EXPECT_FALSE(CONFIG_IsModelChanged());
    EXPECT_EQ(Model.type, MODELTYPE_HELI);
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_EQ(Model.ppmin_centerpw, 1500);
    EXPECT_EQ(Model.ppmin_deltapw, 400);
    for (u8 mix : Model.swashmix) EXPECT_EQ(mix, 60);
    // -1 means that the trainer channel is mapped to nothing; 0 would be the first channel.
    for (s8 map : Model.ppm_map) EXPECT_EQ(map, -1);
    for (const Trim& t : Model.trims) EXPECT_EQ(t.step, 1);
    for (const Limit& l : Model.limits) {
        EXPECT_EQ(l.max, 150);
        // Held as a positive size although files write it with a minus sign, so 150 stands for
        // -150.
        EXPECT_EQ(l.min, 150);
        EXPECT_EQ(l.servoscale, 100);
        EXPECT_STREQ(l.displayformat, "%3d%%");
    }
    // From layout/default.ini.
    EXPECT_EQ(ELEM_TYPE(Model.pagecfg2.elem[0]), ELEM_BATTERY);
    EXPECT_EQ(ELEM_X(Model.pagecfg2.elem[0]), 19u);
    EXPECT_EQ(ELEM_Y(Model.pagecfg2.elem[0]), 11u);
    EXPECT_EQ(Model.pagecfg2.quickpage[0], 20);  // "Timers"
}

TEST_F(ModelFile, WithoutANameTheModelIsNamedAfterItsNumberAndCountsAsChanged) {
    load("[radio]\nprotocol=None\n", 3);
    EXPECT_STREQ(Model.name, "Model3");
    // The made-up name is not in the file, so the model in memory differs from what is stored.
    EXPECT_TRUE(CONFIG_IsModelChanged());
}

TEST_F(ModelFile, AModelWithoutAFileLoadsTheDefaultsAndCannotBeSaved) {
    CONFIG_ReadModel(7);
    EXPECT_STREQ(Model.name, "Model7");
    // The model becomes the current one even though it has no file to read.
    EXPECT_EQ(Transmitter.current_model, 7);
    EXPECT_TRUE(CONFIG_IsModelChanged());
    // Saving needs a file that already exists. Without one the write returns 0 and creates
    // nothing, even though the model counts as changed.
    EXPECT_EQ(CONFIG_WriteModel(7), 0);
    EXPECT_FALSE(fexists("models/model7.ini"));
}

// Lines that fail make a template report failure; the effect, if any, is checked too.
struct TemplateCase {
    const char* name;
    const char* text;
    u8 result;
    std::function<void()> check;
};

TEST_F(ModelFile, TemplateLinesAcceptIgnoreOrFail) {
    // A number past the end, as in channel17, virtchan11 or map9, is ignored and the result stays
    // 1. A number of 0, or a section name without a number, is an error and gives 0, as do unknown
    // sections, keys and sources.
    const TemplateCase cases[] = {
        {"channel17 is ignored", "[channel17]\nreverse=1\n", 1, [] {}},
        {"channel0 fails", "[channel0]\nreverse=1\n", 0, [] {}},
        {"channelx fails", "[channelx]\nreverse=1\n", 0, [] {}},
        {"virtchan11 is ignored", "[virtchan11]\nname=X\n", 1, [] {}},
        {"timer0 fails", "[timer0]\ntype=countdown\n", 0, [] {}},
        {"unknown section fails", "[nosuch]\nkey=1\n", 0, [] {}},
        {"unknown key fails", "[channel1]\nnosuch=1\n", 0, [] {}},
        {"min is written negative", "[channel2]\nmin=-120\n", 1, [] { EXPECT_EQ(Model.limits[1].min, 120); }},
        {"failsafe off clears the flag", "[channel1]\nfailsafe=-20\nfailsafe=off\n", 1,
         [] { EXPECT_EQ(Model.limits[0].flags & CH_FAILSAFE_EN, 0); }},
        {"failsafe number sets it", "[channel1]\nfailsafe=-20\n", 1,
         [] {
             // A number sets both the value and the flag that turns failsafe on. A later "off" has
             // to clear that flag again, as the case before this one checks.
             EXPECT_EQ(Model.limits[0].failsafe, -20);
             EXPECT_EQ(Model.limits[0].flags & CH_FAILSAFE_EN, CH_FAILSAFE_EN);
         }},
        {"numbers take any base", "[channel1]\nsubtrim=0x10\nsafetyval=-010\n", 1,
         [] {
             // Numbers follow the C rules for prefixes: 0x10 is 16, and the leading zero makes
             // -010 octal, hence -8.
             EXPECT_EQ(Model.limits[0].subtrim, 16);
             EXPECT_EQ(Model.limits[0].safetyval, -8);
         }},
        {"dest Ch3", "[mixer]\nsrc=AIL\ndest=Ch3\n", 1, [] { EXPECT_EQ(Model.mixers[0].dest, 2); }},
        {"dest Virt1", "[mixer]\nsrc=AIL\ndest=Virt1\n", 1, [] { EXPECT_EQ(Model.mixers[0].dest, 16); }},
        {"dest naming no channel fails", "[mixer]\nsrc=AIL\ndest=THR\n", 0, [] { EXPECT_EQ(Model.mixers[0].src, 0); }},
        {"inverted source", "[mixer]\nsrc=!THR\n", 1, [] { EXPECT_EQ(Model.mixers[0].src, 0x80 | INP_THROTTLE); }},
        {"loose source names", "[mixer]\nsrc=ail_dr1\nswitch=sw a2\n", 1,
         [] {
             // Letter case does not matter in source names, and an underscore stands for a space,
             // so ail_dr1 and "sw a2" both find their inputs.
             EXPECT_EQ(Model.mixers[0].src, INP_AIL_DR1);
             EXPECT_EQ(Model.mixers[0].sw, INP_SWA2);
         }},
        {"stick and alias names", "[mixer]\nsrc=RIGHT_V\nswitch=RUD DR0\n", 1,
         [] {
             // Stick positions are accepted beside function names, and RUD DR0 resolves to the
             // same input as AIL DR0.
             EXPECT_EQ(Model.mixers[0].src, 3);
             EXPECT_EQ(Model.mixers[0].sw, INP_AIL_DR0);
         }},
        {"points clamp", "[mixer]\nsrc=AIL\npoints=10,-20,300\n", 1,
         [] {
             const s8* p = Model.mixers[0].curve.points;
             EXPECT_EQ(p[0], 10);
             EXPECT_EQ(p[1], -20);
             // 300 is more than a signed byte holds and stops at 127.
             EXPECT_EQ(p[2], 127);
         }},
        {"points stop at a space", "[mixer]\nsrc=AIL\npoints=1, 2\n", 1,
         [] {
             // The space after the comma ends the list. The 2 is dropped and the second point
             // stays 0, yet the line counts as read.
             EXPECT_EQ(Model.mixers[0].curve.points[0], 1);
             EXPECT_EQ(Model.mixers[0].curve.points[1], 0);
         }},
        {"a key before any src fails", "[mixer]\nscalar=50\n", 0, [] { EXPECT_EQ(Model.mixers[0].scalar, 100); }},
        {"curve, smoothing and mux", "[mixer]\nsrc=AIL\ncurvetype=5point\nsmooth=1\nmuxtype=multiply\nusetrim=0\n", 1,
         [] {
             const Mixer& m = Model.mixers[0];
             // Smoothing is a bit added to the curve type, not a field of its own, so both must be
             // compared together.
             EXPECT_EQ(m.curve.type, CURVE_5POINT | CURVE_SMOOTH);
             // The exact comparison also shows that usetrim=0 left no trim flag beside the
             // multiplex type.
             EXPECT_EQ(m.flags, MUX_MULTIPLY);
         }},
        {"trim switch by switch name", "[trim1]\nsrc=RIGHT_H\npos=TRIMRH+\nswitch=FMODE\nvalue=1,-2,3\n", 1,
         [] {
             const Trim& t = Model.trims[0];
             EXPECT_EQ(t.src, INP_AILERON);
             EXPECT_EQ(t.pos, 8);
             // A switch name without a position stands for its first position, so FMODE gives
             // FMOD0.
             EXPECT_EQ(t.sw, INP_FMOD0);
             EXPECT_EQ(t.value[2], 3);
         }},
        {"safety by source", "[safety]\nAuto=max\n!THR=min\n", 1,
         [] {
             // Auto is entry 0, the one without a source. The setting is stored as a number, 3 for
             // max and 1 for min.
             EXPECT_EQ(Model.safety[0], 3);
             // The table is indexed by the plain source, so the inversion mark before THR is
             // dropped.
             EXPECT_EQ(Model.safety[INP_THROTTLE], 1);
         }},
        {"safety unknown source fails", "[safety]\nnosuch=min\n", 0, [] {}},
        {"alarm source by short name", "[telemalarm2]\nsource=volt2\nabove=5\nvalue=-120\nthreshold=300\n", 1,
         [] {
             // Sections count from 1 and the array from 0, so telemalarm2 is entry 1.
             const TelemetryAlarm& a = Model.alarms[1];
             EXPECT_EQ(a.src, 2);
             EXPECT_EQ(a.above, 1);
             EXPECT_EQ(a.value, -120);
             EXPECT_EQ(a.threshold, 255);
         }},
        {"alarm unknown source fails", "[telemalarm1]\nsource=nosuch\n", 0, [] {}},
        {"trainer map in channel mode", "[ppm-in]\nmode=channel\nmap1=Ch3\nmap2=AIL\nmap9=Ch1\n", 1,
         [] {
             // Channel targets are stored from 0, so Ch3 is 2. In channel mode AIL is no valid
             // target: its line is accepted, but the entry stays unmapped.
             EXPECT_EQ(Model.ppm_map[0], 2);
             EXPECT_EQ(Model.ppm_map[1], -1);
         }},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks rely on the defaults of fields their text does not mention, so each case
        // starts from a cleared model.
        clear_model(1);
        put("template/t.ini", c.text);
        EXPECT_EQ(CONFIG_ReadTemplate("t.ini"), c.result);
        c.check();
    }
}

TEST_F(ModelFile, ToggleNeedsFiveNumbersBeforeItsSwitch) {
    load("name=T\n[gui-24x12]\nToggle=1,2,HOLD1\nToggle=1,2,3,4,5,HOLD1\nV-trim=0,1\nQuickpage2=channel monitor\n");
    // The first Toggle has only two numbers before its switch and takes no slot, so the second one
    // lands in element 0. Its numbers are the position, 1 and 2, and then the three icons.
    const elem& e = Model.pagecfg2.elem[0];
    EXPECT_EQ(ELEM_TYPE(e), ELEM_TOGGLE);
    EXPECT_EQ(ELEM_X(e), 1u);
    EXPECT_EQ(ELEM_Y(e), 2u);
    EXPECT_EQ(e.src, INP_HOLD1);
    EXPECT_EQ(e.extra[0], 3);
    EXPECT_EQ(e.extra[1], 4);
    EXPECT_EQ(e.extra[2], 5);
    EXPECT_EQ(ELEM_TYPE(Model.pagecfg2.elem[1]), ELEM_VTRIM);
    // The line gives a position and no third value, which leaves the source at 0.
    EXPECT_EQ(Model.pagecfg2.elem[1].src, 0);
    EXPECT_FALSE(ELEM_USED(Model.pagecfg2.elem[2]));
    // Quick pages count from 1 in the file and from 0 here, and the page name matches in lower
    // case.
    EXPECT_EQ(Model.pagecfg2.quickpage[1], 26);
}

TEST_F(ModelFile, ALayoutFileReplacesTheLayout) {
    load("name=L\n[gui-24x12]\nBattery=3,3\nquickpage2=Mixer\n");
    put("layout/other.ini",
        "[anything]\nquickpage3=Datalog\nSmall-box=1,1,Timer1\n"
        "[gui-24x12]\nBig-box=0,0,Timer2\nSmall-box=2,3,Timer3\nBargraph=4,5,Ch2\nNoSuch=1,1\n");
    // The result is 1 in spite of the unknown element name, which is skipped without failing the
    // read.
    EXPECT_EQ(CONFIG_ReadLayout("layout/other.ini"), 1);
    const PageCfg2& p = Model.pagecfg2;
    // The model's own quickpage2 is gone although the new file does not mention it: the old layout
    // is cleared first and not merged.
    EXPECT_EQ(p.quickpage[1], 0);
    EXPECT_EQ(p.quickpage[2], 23);  // quick pages count in any section here
    // The element at 0,0 held no slot: the next one took it.
    EXPECT_EQ(ELEM_TYPE(p.elem[0]), ELEM_SMALLBOX);
    // Source 3 is Timer3, so this is the small box of the layout section. The Timer1 box under
    // [anything] was not taken, since elements count only in their own section.
    EXPECT_EQ(p.elem[0].src, 3);
    EXPECT_EQ(ELEM_TYPE(p.elem[1]), ELEM_BAR);
    EXPECT_EQ(p.elem[1].src, 2);
    EXPECT_FALSE(ELEM_USED(p.elem[2]));
    EXPECT_EQ(CONFIG_ReadLayout("layout/missing.ini"), 0);
}

TEST_F(ModelFile, TxPowerIsMatchedAgainstTheProtocolsRadio) {
    Transmitter.module_poweramp = 0xff;  // keep the level the file asks for
    struct Row {
        const char* name;
        const char* text;
        TxPower level;
    };
    const Row rows[] = {
        {"unknown text on a CC2500 takes the highest", "[radio]\nprotocol=frskyx\ntx_power=2mW\n", TXPOWER_150mW},
        {"CC2500 level", "[radio]\nprotocol=Redpine\ntx_power=10mW\n", TXPOWER_10mW},
        {"NRF24L01 level", "[radio]\nprotocol=Propel\ntx_power=25mW\n", TXPOWER_1mW},
        {"NRF24L01 unknown text", "[radio]\nprotocol=Propel\ntx_power=150mW\n", TXPOWER_3mW},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The level is an enum shared by the radios, but each radio has its own texts for it. That
        // is why 25mW on an NRF24L01 gives the constant named 1mW, while a text the radio does not
        // know gives its highest level.
        load(std::string("name=P\n") + r.text);
        EXPECT_EQ(Model.tx_power, r.level);
    }
}

TEST_F(ModelFile, AProtocolWithoutAmplifierGetsTheHighestLevel) {
    load("name=P\n[radio]\nprotocol=Redpine\ntx_power=1mW\n");
    // The file has no line for the radio; it follows from the protocol.
    EXPECT_EQ(Model.radio, CC2500);
    // The fixture starts with no amplifier fitted, so the 1mW in the file is overruled.
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
}

TEST_F(ModelFile, The105thMixerIsIgnoredCompletely) {
    std::string text = "name=M\n[channel1]\ntemplate=complex\n";
    // The remainder keeps the scalar inside a signed byte and makes neighbouring mixers differ, so
    // a shifted or overwritten slot is noticed.
    for (int i = 0; i < NUM_MIXERS; ++i) text += "[mixer]\nsrc=AIL\ndest=Ch1\nscalar=" + std::to_string(i % 100) + "\n";
    // With no slot left, neither this mixer nor its keys may be stored. If they slipped into the
    // last slot, its destination, scalar and offset would differ below. The surplus is no failure,
    // so the result stays 1.
    text += "[mixer]\nsrc=THR\ndest=Ch2\nscalar=-7\noffset=5\n";
    put("template/full.ini", text);
    EXPECT_EQ(CONFIG_ReadTemplate("full.ini"), 1);
    for (int i = 0; i < NUM_MIXERS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Model.mixers[i].src, INP_AILERON);
        EXPECT_EQ(Model.mixers[i].dest, 0);
        EXPECT_EQ(Model.mixers[i].scalar, i % 100);
        EXPECT_EQ(Model.mixers[i].offset, 0);
    }
}

TEST_F(ModelFile, ProtocolOptionsByNumberOrByText) {
    static const char* opts[] = {"Center PW", "1000", "1800", "3276810", nullptr,
                                 "Polarity",  "Normal", "Inverted",     nullptr,
                                 "Mode", "0", "0", nullptr, nullptr};
    put("template/o.ini", "[protocol_opts]\ncenter_pw=1500\npolarity=inverted\nmode=0\n");
    put("template/p.ini", "[protocol_opts]\nnosuch=1\n");
    // The options of a template are looked up in the table of the loaded protocol, so the table
    // has to be served and the PPM model loaded before the template is read.
    serve_options(PROTOCOL_PPM, opts);
    load("name=P\n[radio]\nprotocol=PPM\n");
    EXPECT_EQ(CONFIG_ReadTemplate("o.ini"), 1);
    // Option names match without regard to case, with an underscore for a space. A numeric option
    // stores the number itself.
    EXPECT_EQ(Model.proto_opts[0], 1500);
    // A text option stores the position of its value in the list: Normal is 0 and Inverted is 1.
    EXPECT_EQ(Model.proto_opts[1], 1);
    EXPECT_EQ(Model.proto_opts[2], 0);
    EXPECT_EQ(CONFIG_ReadTemplate("p.ini"), 0);
}

TEST_F(ModelFile, TemplateClearsOnlyItsPartAndFailsWhenMissing) {
    load("name=Keep\n[channel1]\nmax=120\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n[swash]\ntype=120\n");
    // The model is cleared before the file is found to be missing. A failed read therefore still
    // removes the mixers, templates, limits and swash type, and leaves the name.
    EXPECT_EQ(CONFIG_ReadTemplate("missing.ini"), 0);
    EXPECT_STREQ(Model.name, "Keep");
    EXPECT_EQ(Model.mixers[0].src, 0);
    EXPECT_EQ(Model.templates[0], 0);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_EQ(Model.limits[0].max, 150);
}

TEST_F(ModelFile, IconsFollowTheFileAndTheType) {
    // The icon file only has to exist for this test, so two bytes are enough.
    put("modelico/mine.bmp", "BM");
    load("name=I\ntype=plane\n");
    // With no icon set, the model type chooses the picture.
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/plane.bmp");
    CONFIG_ParseIconName(Model.icon, "mine.bmp");
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/mine.bmp");
    CONFIG_ParseIconName(Model.icon, "gone.bmp");
    // A named icon whose file is missing gives the placeholder and does not fall back to the
    // type's picture.
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "media/noicon.bmp");
    CONFIG_ParseIconName(Model.icon, "a_very_long_icon_file_name.bmp");
    // The path keeps 23 characters: 9 for the folder and 14 of the file name. The extension is
    // lost in the cut.
    EXPECT_STREQ(Model.icon, "modelico/a_very_long_ic");
}

}  // namespace

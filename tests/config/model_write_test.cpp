// Writing model files: the order, the only-non-default rule, the round trip
// of a model that uses every section, and the file's room.
#include <string>

#include "config/model_fixture.h"
#include "inputs.h"
#include "sim/mcu/mcu.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

using qvtest::ModelFile;

// The loaded text gives only a name, so the lines beyond it are what the writer emits for a model
// at its defaults. [safety] appears even with nothing under it, while channels, trims and timers
// leave no trace. Comparing the whole file pins the order and the blank lines too.
TEST_F(ModelFile, AllDefaultsWriteOnlyTheAlwaysPresentLinesInOrder) {
    load("name=Heli 1\n");
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    EXPECT_EQ(text("models/model3.ini"),
              "name=Heli 1\n"
              "mixermode=Advanced\n"
              "[radio]\n"
              "protocol=None\n"
              "tx_power=150mW\n"
              "\n"
              "[datalog]\n"
              "switch=None\n"
              "rate=1 sec\n"
              "[safety]\n"
              "[gui-24x12]\n"
              "Battery=19,11\n"
              "quickpage1=Timers\n");
    EXPECT_EQ(volume_.fsck().status, 0) << volume_.fsck().out;
}

// -150 and 150 are the defaults, so [channel3] has nothing to write and its header goes too. For
// channel 2, the blank line straight after min=-120 shows that no other key of the section was
// written.
TEST_F(ModelFile, ChannelValuesAreWrittenOnlyWhenTheyDifferFromTheDefault) {
    load("name=C\n[channel2]\nmin=-120\n[channel3]\nmin=-150\nmax=150\n");
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    const std::string t = text("models/model3.ini");
    EXPECT_NE(t.find("[channel2]\nmin=-120\n\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("[channel3]"), std::string::npos) << t;
}

// Every section and key the writer knows, in the writer's own order and form.
const char* const kRichModel =
    "name=Everything\n"
    "mixermode=Advanced\n"
    "icon=rich.bmp\n"
    "type=multi\n"
    "[radio]\n"
    "protocol=Redpine\n"
    "num_channels=12\n"
    "fixed_id=-123456\n"
    "videosrc=!GEAR1\n"
    "videoch=3\n"
    "videocontrast=250\n"
    "videobrightness=7\n"
    "tx_power=10mW\n"
    "\n"
    "[protocol_opts]\n"
    "Format=Slow\n"
    "Fast .1ms=25\n"
    "\n"
    "[channel1]\n"
    "reverse=1\n"
    "safetysw=HOLD1\n"
    "safetyval=-110\n"
    "max=120\n"
    "speed=20\n"
    "scalar=90\n"
    "scalar-=80\n"
    "subtrim=-15\n"
    "display-scale=50\n"
    "failsafe=-20\n"
    "min=-110\n"
    "display-format=%4d\n"
    "template=complex\n"
    "[mixer]\n"
    "src=AIL\n"
    "dest=Ch1\n"
    "switch=!FMODE2\n"
    "scalar=-50\n"
    "offset=10\n"
    "usetrim=0\n"
    "muxtype=add\n"
    "curvetype=7point\n"
    "points=-100,-60,-20,0,20,60,100\n"
    "smooth=1\n"
    "[mixer]\n"
    "src=Virt1\n"
    "dest=Ch1\n"
    "muxtype=delay\n"
    "curvetype=expo\n"
    "points=30,-10\n"
    "\n"
    "[channel2]\n"
    "template=expo_dr\n"
    "[mixer]\n"
    "src=PPM2\n"
    "dest=Ch2\n"
    "curvetype=deadband\n"
    "points=20,40\n"
    "\n"
    "[channel3]\n"
    "template=cyclic1\n"
    "\n"
    "[virtchan1]\n"
    "name=Pitch\n"
    "template=simple\n"
    "[mixer]\n"
    "src=THR\n"
    "dest=Virt1\n"
    "curvetype=min/max\n"
    "points=-25\n"
    "\n"
    "[virtchan10]\n"
    "name=Last\n"
    "[ppm-in]\n"
    "mode=channel\n"
    "num_channels=6\n"
    "switch=TRN1\n"
    "centerpw=1520\n"
    "deltapw=450\n"
    "map1=Ch1\n"
    "map3=Ch16\n"
    "\n"
    "[trim1]\n"
    "src=RIGHT_H\n"
    "pos=TRIMRH+\n"
    "neg=TRIMRH-\n"
    "step=5\n"
    "switch=FMODE\n"
    "value=1,-2,3,0,0,-6\n"
    "[trim2]\n"
    "src=Ch5\n"
    "pos=Left\n"
    "step=193\n"
    "[swash]\n"
    "type=120X\n"
    "ele_inv=1\n"
    "col_inv=1\n"
    "ail_mix=55\n"
    "col_mix=80\n"
    "[timer1]\n"
    "src=GEAR1\n"
    "[timer2]\n"
    "type=stop-prop\n"
    "src=THR\n"
    "resetsrc=!TRN0\n"
    "[timer3]\n"
    "type=countdown\n"
    "src=HOLD1\n"
    "time=300\n"
    "[timer4]\n"
    "type=permanent\n"
    "val=3600000\n"
    "[telemalarm1]\n"
    "source=Volt1\n"
    "above=1\n"
    "value=110\n"
    "threshold=3\n"
    "[telemalarm6]\n"
    "source=Temp2\n"
    "value=-5\n"
    "threshold=0\n"
    "[datalog]\n"
    "switch=GEAR1\n"
    "rate=30 sec\n"
    "source=Timer2\n"
    "source=TelemV1\n"
    "source=AIL\n"
    "source=Ch1\n"
    "source=Pitch\n"
    "source=GPS Time\n"
    "[safety]\n"
    "Auto=max\n"
    "THR=min\n"
    "Ch3=zero\n"
    "[gui-24x12]\n"
    "Small-box=1,2,Timer1\n"
    "Big-box=8,2,Volt2\n"
    "Small-box=1,4,Ch2\n"
    "Big-box=8,4,Virt1\n"
    "Toggle=15,2,1,2,0,HOLD\n"
    "Toggle=17,2,4,5,6,FMODE\n"
    "Bargraph=20,2,Ch4\n"
    "V-trim=0,1,1\n"
    "H-trim=1,10,3\n"
    "Model=2,6\n"
    "Battery=19,11\n"
    "TxPower=1,11\n"
    "quickpage1=Mixer\n"
    "quickpage4=Range Test\n";

// An option is its name, its values and a nullptr; one more nullptr ends the list. Format=Slow in
// kRichModel matches a listed string, while 25 for the second option equals neither "1" nor "250",
// so the round trip also covers a number between the two.
const char* const kRedpineOptions[] = {"Format", "Fast", "Slow", nullptr, "Fast .1ms", "1", "250", nullptr, nullptr};

TEST_F(ModelFile, ARichModelRoundTripsThroughItsFile) {
    serve_options(PROTOCOL_REDPINE, kRedpineOptions);
    Transmitter.module_poweramp = 1 << CC2500;
    load(kRichModel);
    // The checksum of the model in RAM is the reference for the second load. Equal text shows that
    // the writer dropped nothing; an equal checksum shows that the reader builds the same model
    // from that text.
    const u32 loaded = crc();
    EXPECT_FALSE(CONFIG_IsModelChanged());
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    const std::string first = text("models/model3.ini");
    // The comparison is exact, so a key added to the writer or moved in it needs the same edit in
    // kRichModel.
    EXPECT_EQ(first, kRichModel);

    boot();  // the transmitter's settings as its files would give them
    fit_radio_of(PROTOCOL_REDPINE);
    // boot() puts the transmitter's settings back, so this bit has to be set again before the
    // second read.
    Transmitter.module_poweramp = 1 << CC2500;
    CONFIG_ReadModel(3);
    EXPECT_EQ(crc(), loaded);
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    EXPECT_EQ(text("models/model3.ini"), first);
    EXPECT_EQ(volume_.fsck().status, 0) << volume_.fsck().out;
}

TEST_F(ModelFile, SavingWritesOnlyAChangedModelIntoTheCurrentSlot) {
    load("name=S\n", 4);
    // 1 is also the result when there is nothing to write. The one-line file is the evidence: a
    // write would have added lines such as mixermode=Advanced.
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(text("models/model4.ini"), "name=S\n");  // unchanged: not rewritten
    Model.num_channels = 7;
    CONFIG_SaveModelIfNeeded();
    EXPECT_NE(text("models/model4.ini").find("num_channels=7\n"), std::string::npos);
    // A save also renews the state that later changes are compared with; otherwise the next call
    // would write the same model again.
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

TEST_F(ModelFile, AnErasedSlotLoadsAsDefaultsAndTheNextSaveNamesIt) {
    put("models/model5.ini", std::string(4096, '\0'));
    // The zero bytes hold no line to read, so the name is made from the slot number. The model
    // counts as changed at once, and that is what lets the next save put real text into the file.
    CONFIG_ReadModel(5);
    EXPECT_STREQ(Model.name, "Model5");
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    // rfind with position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(text("models/model5.ini").rfind("name=Model5\nmixermode=Advanced\n", 0), 0u);
}

TEST_F(ModelFile, ResetGivesTheDefaultModelUnderTheCurrentNumber) {
    put("models/default.ini", "name=Default\n[radio]\nnum_channels=5\n");
    load("name=Mine\n[radio]\nnum_channels=9\n", 6);
    // The settings come from default.ini, so 9 channels become 5, but its name gives way to one
    // made from the current number. The result counts as changed, so it still has to be saved to
    // reach the slot's file.
    CONFIG_ResetModel();
    EXPECT_EQ(Transmitter.current_model, 6);
    EXPECT_STREQ(Model.name, "Model6");
    EXPECT_EQ(Model.num_channels, 5);
    EXPECT_TRUE(CONFIG_IsModelChanged());
}

// A model as written by hand, under one sector: curves of one point, which
// the writer spells out as thirteen, and after them the sections a cut would
// lose, the throttle safety among them.
std::string hand_written_model() {
    std::string t = "name=Tight\n[channel1]\ntemplate=complex\n";
    // A block takes 52 bytes, so 70 of them take 3640 and the whole text 3798, under one sector of
    // 4096. Written back, each curve has twelve more values of at least two characters, comma
    // included: 70 * 24 = 1680 bytes more, about 5480 in total.
    for (int i = 0; i < 70; ++i) t += "[mixer]\nsrc=AIL\ndest=Ch1\ncurvetype=13point\npoints=1\n";
    return t + "[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\n[timer1]\ntype=countdown\ntime=300\n"
               "[safety]\nTHR=min\n[gui-24x12]\nBattery=19,11\n";
}

// A save has only the sectors that the file already occupies; it does not enlarge the file. What
// matters is therefore the length of the old text, not the free space on the volume.
TEST_F(ModelFile, ASaveThatDoesNotFitItsRoomFailsAndLeavesTheFileAsItWas) {
    struct Row {
        const char* name;
        size_t padding;  // blank lines that give the file a second sector
        u8 saved;
    } rows[] = {
        {"one sector: the written text outgrows it", 0, 0},
        {"two sectors: room for all of it", 5000, 1},
    };
    ASSERT_LT(hand_written_model().size(), 4096u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string file = hand_written_model() + std::string(r.padding, '\n');
        load(file);
        // Without a change the save would return 1 and not try to write at all.
        Model.trims[0].value[0] = 5;  // one trim step
        EXPECT_EQ(CONFIG_SaveModelIfNeeded(), r.saved);
        if (!r.saved) EXPECT_TRUE(volume_.type("models/model3.ini") == file) << "the file changed";
        EXPECT_EQ(volume_.fsck().status, 0) << volume_.fsck().out;

        // A fresh start drops the edited model from RAM, so the values below come from the volume.
        // After the refused save the trim is back at 0, and in both rows the sections behind the
        // 70 mixers must still be there.
        boot();
        CONFIG_ReadModel(3);
        EXPECT_EQ(Model.trims[0].value[0], r.saved ? 5 : 0);
        EXPECT_EQ(Model.safety[INP_THROTTLE], 1) << "THR=min";
        EXPECT_EQ(Model.timer[0].timer, 300);
        EXPECT_EQ(Model.trims[0].src, 2) << "LEFT_V";
        int mixers = 0;
        // An unused mixer slot has src 0, so the sum counts the lines that were loaded.
        for (const Mixer& m : Model.mixers) mixers += m.src != 0;
        EXPECT_EQ(mixers, 70);
    }
}

TEST_F(ModelFile, AShorterRewriteOfATwoSectorFileLeavesNoOldLines) {
    // Two sectors of text on the volume, the second with lines the model lacks.
    std::string big = "name=Two\n";
    // The name line is 9 bytes, so [channel9] starts at offset 8009, inside the second sector
    // (4096 to 8191), and the text ends at 8030, before a third would begin.
    big += std::string(8000, '\n') + "[channel9]\nreverse=1\n";
    put("models/model3.ini", big);
    CONFIG_ReadModel(3);
    // The file counts channels from 1 and the array from 0, so limits[8] is [channel9]. With the
    // flag cleared the section is back at its defaults and is not written.
    Model.limits[8].flags = 0;
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    EXPECT_EQ(volume_.type("models/model3.ini").find("[channel9]"), std::string::npos);
    boot();
    // A stale [channel9] in the second sector would be read after the new text and switch
    // CH_REVERSE on again.
    CONFIG_ReadModel(3);
    EXPECT_EQ(Model.limits[8].flags & CH_REVERSE, 0);
}

// 130 sectors: a short model and half a megabyte of comments. Reading it,
// and clearing it after the rewrite, each outlast both watchdogs unless every
// line and sector feeds them.
TEST_F(ModelFile, ALongModelLoadsAndSavesWithinTheWatchdogs) {
    std::string big = "name=Long\n";
    while (big.size() < 130 * 4096 - 200) big += "; " + std::string(97, 'c') + "\n";
    // Lines of 100 bytes bring the text to 532310 bytes, still below 130 * 4096 = 532480, so it
    // takes exactly 130 sectors.
    put("models/model3.ini", big);
    CLOCK_Init();
    CLOCK_StartWatchdog();
    const sim::Time t0 = now();
    // Stays 0 until the read has returned, which lets the handler below tell a halt while loading
    // from one while saving.
    sim::Time loaded = 0;
    try {
        CONFIG_ReadModel(3);
        loaded = now();
        Model.trims[0].value[0] = 3;
        EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    } catch (const sim::Halt& h) {
        FAIL() << h.why << (loaded ? " while saving" : " while loading");
    }
    // These are lower bounds: with a shorter run the test could pass without the feeding.
    EXPECT_GT(loaded - t0, sim::ms(2000)) << "long enough to need the feeding";
    EXPECT_GT(now() - loaded, sim::ms(2000)) << "long enough to need the feeding";
    // The trap is counted separately, since the handler above sees only a halt.
    EXPECT_EQ(dispatches(qvtest::kVecExti2), 0u) << "the watchdog trap ran";
    const std::string t = text("models/model3.ini");
    EXPECT_EQ(t.rfind("name=Long\n", 0), 0u);
    EXPECT_EQ(volume_.type("models/model3.ini").find(';'), std::string::npos) << "the old text was not cleared";
}

}  // namespace

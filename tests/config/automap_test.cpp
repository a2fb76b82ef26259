// Moving channels 1..5 to the protocol's stick order: directly, and through
// the automap key of a model file.
#include "config/model_fixture.h"
#include "datalog.h"
#include "inputs.h"
#include "pages/text/main_elements.h"
#include "protocol/protocol.h"
#include "remap_channels.h"

namespace {

using qvtest::ModelFile;

// Channel n+1 carries stick input map[n], with a limit and a mixer that
// show which stick it was.
void set_up_channels(const u8* map) {
    clear_model(1);
    for (int ch = 0; ch < 3; ++ch) {
        Model.templates[ch] = MIXERTEMPLATE_SIMPLE;
        Model.limits[ch].max = static_cast<u8>(100 + map[ch]);
        Model.safety[INP_LAST + ch] = static_cast<u8>(map[ch] % 4);
        Model.mixers[ch].src = map[ch];
        Model.mixers[ch].dest = static_cast<u8>(ch);
    }
    DATALOG_ApplyMask(DLOG_CHANNELS + 0, 1);  // the log follows channel 1's stick
    Model.timer[0].src = 0x80 | (INP_LAST + 2);  // !Ch3
    elem& bar = Model.pagecfg2.elem[0];
    ELEM_SET(bar, 1, 1, ELEM_BAR);
    bar.src = 1;  // Ch1
}

// Where each stick's channel ended up, by its mixer and by its limit.
void expect_sticks_on(const u8* map) {
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        int found = -1;
        for (const Mixer& m : Model.mixers)
            if (m.src == map[ch]) found = m.dest;
        EXPECT_EQ(found, ch);
        EXPECT_EQ(Model.limits[ch].max, 100 + map[ch]);
        EXPECT_EQ(Model.safety[INP_LAST + ch], map[ch] % 4);
    }
}

int channel_of(const u8* map, u8 stick) {
    for (int ch = 0; ch < 5; ++ch)
        if (map[ch] == stick) return ch;
    return -1;
}

TEST_F(ModelFile, RemappingMovesMixersLimitsAndReferencesTogether) {
    static const u8 kTAERG[5] = {3, 1, 2, 4, 17};
    static const u8 kETARG[5] = {2, 3, 1, 4, 17};  // a rotation, not a swap
    struct Row {
        const char* name;
        const u8* from;
        const u8* to;
    };
    const Row rows[] = {{"AETRG to TAERG", AETRG0, kTAERG}, {"AETRG to a rotation", AETRG0, kETARG}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        set_up_channels(r.from);
        CurrentProtocolChannelMap = r.to;
        RemapChannelsForProtocol(r.from);
        expect_sticks_on(r.to);
        const int ail = channel_of(r.to, INP_AILERON);
        const int thr = channel_of(r.to, INP_THROTTLE);
        const unsigned item = DLOG_CHANNELS + ail;
        EXPECT_TRUE(Model.datalog.source[item / 8] & (1u << (item % 8)));
        EXPECT_EQ(Model.timer[0].src, 0x80 | (INP_LAST + thr));
        EXPECT_EQ(Model.pagecfg2.elem[0].src, 1 + ail);
    }
    CurrentProtocolChannelMap = nullptr;
}

TEST_F(ModelFile, AutomapReadsAFileWrittenForEatrgIntoTheProtocolsOrder) {
    CurrentProtocolChannelMap = AETRG0;
    load("name=A\nautomap=1\n"
         "[channel1]\ntemplate=simple\nmax=102\n[mixer]\nsrc=ELE\ndest=Ch1\n"
         "[channel2]\ntemplate=simple\nmax=101\n[mixer]\nsrc=AIL\ndest=Ch2\n");
    CurrentProtocolChannelMap = nullptr;
    EXPECT_EQ(Model.limits[0].max, 101);
    EXPECT_EQ(Model.limits[1].max, 102);
    for (const Mixer& m : Model.mixers) {
        if (m.src == INP_AILERON) {
            EXPECT_EQ(m.dest, 0);
        }
        if (m.src == INP_ELEVATOR) {
            EXPECT_EQ(m.dest, 1);
        }
    }
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

}  // namespace

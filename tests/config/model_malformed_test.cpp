// Model files as a hand edit or a damaged volume may leave them: numbers
// outside their field, mixer lines naming nothing, long names, over-long
// lines. Each file is read from a volume made by mkfs.fat and mcopy.
#include <functional>
#include <string>
#include <vector>

#include "config/model_fixture.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/text/main_elements.h"

namespace {

using qvtest::ModelFile;

// The check runs after the text has been loaded, so it sees the model that this file produced.
struct Case {
    const char* name;
    const char* text;
    std::function<void()> check;
};

TEST_F(ModelFile, NumbersOutsideTheirFieldClampToItsRange) {
    // A reference into the global Model, so it shows the values of whichever case was loaded last.
    const Limit& ch1 = Model.limits[0];
    const Case cases[] = {
        {"signed 16 bits", "[channel1]\nsafetyval=-40000\nsubtrim=0x10000\ndisplay-scale=4294967297\n",
         [&] {
             EXPECT_EQ(ch1.safetyval, -32768);
             // 0x10000 is 65536. Cutting it to 16 bits would give 0, where clamping gives the
             // highest value.
             EXPECT_EQ(ch1.subtrim, 32767);
             EXPECT_EQ(ch1.displayscale, 32767) << "not 1 after a 32-bit wrap";
         }},
        {"signed bytes",
         "[channel1]\nfailsafe=500\n[channel2]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch2\nscalar=200\noffset=-129\n",
         [&] {
             EXPECT_EQ(ch1.failsafe, 127);
             EXPECT_EQ(Model.mixers[0].scalar, 127);
             EXPECT_EQ(Model.mixers[0].offset, -128);
         }},
        {"unsigned bytes", "[channel1]\nmax=300\nmin=-300\nspeed=-1\nscalar=256\n[swash]\nail_mix=-60\n",
         [&] {
             EXPECT_EQ(ch1.max, 255);
             // A minimum is written negative and stored as its size: -300 becomes 300 and then
             // clamps to 255.
             EXPECT_EQ(ch1.min, 255);
             EXPECT_EQ(ch1.speed, 0);
             EXPECT_EQ(ch1.servoscale, 255);
             EXPECT_EQ(Model.swashmix[0], 0);
         }},
        {"a positive min is no negative limit", "[channel1]\nmin=5\n", [&] { EXPECT_EQ(ch1.min, 0); }},
        {"32-bit fields keep the signed form they are written in",
         "[radio]\nfixed_id=-1\n[timer1]\ntype=permanent\nval=99999999999\n[timer2]\nval=-99999999999\n",
         [] {
             // These fields take the signed and the unsigned range together. -1 is stored as all
             // ones, a number that is too high stops at 0xFFFFFFFF, and one that is too low stops
             // at -2147483648, stored as 0x80000000.
             EXPECT_EQ(Model.fixed_id, 0xFFFFFFFFu);
             EXPECT_EQ(Model.timer[0].val, 0xFFFFFFFFu);
             EXPECT_EQ(Model.timer[1].val, 0x80000000u);
         }},
        {"video bytes are written unsigned", "[radio]\nvideocontrast=251\nvideobrightness=1000\nvideoch=-2\n",
         [] {
             // The file writes 0 to 255 but the field is a signed byte: 251 - 256 = -5, while 1000
             // clamps to 255 and is then held as -1.
             EXPECT_EQ(Model.video_contrast, -5);
             EXPECT_EQ(Model.video_brightness, -1);
             EXPECT_EQ(Model.videoch, 0);
         }},
        {"alarms", "[telemalarm1]\nsource=volt1\nthreshold=300\nvalue=-99999999999\n",
         [] {
             EXPECT_EQ(Model.alarms[0].threshold, 255);
             EXPECT_EQ(Model.alarms[0].value, INT32_MIN);
         }},
        {"trainer and timers", "[ppm-in]\nmode=channel\nnum_channels=300\ncenterpw=-1500\ndeltapw=70000\n"
                               "[timer1]\ntype=countdown\ntime=65536\n[trim1]\nsrc=LEFT_V\nstep=1000\n",
         [] {
             EXPECT_EQ(Model.num_ppmin_channels, 255);
             // A negative pulse width clamps to 0 in an unsigned field, and the widths and times
             // above 65535 stop there.
             EXPECT_EQ(Model.ppmin_centerpw, 0);
             EXPECT_EQ(Model.ppmin_deltapw, 65535);
             EXPECT_EQ(Model.timer[0].timer, 65535);
             EXPECT_EQ(Model.trims[0].step, 255);
         }},
        {"a list value past 32 bits",
         "[channel1]\ntemplate=complex\n[mixer]\nsrc=AIL\ndest=Ch1\npoints=4294967306,-4294967306\n",
         [] {
             // 4294967306 is 2^32 + 10, so a 32-bit wrap would give a plausible 10. Curve points
             // clamp to -127 at the low end, not to -128 as the mixer offset does.
             EXPECT_EQ(Model.mixers[0].curve.points[0], 127);
             EXPECT_EQ(Model.mixers[0].curve.points[1], -127);
         }},
        {"a section number past 32 bits is no channel 1", "[channel4294967297]\nmax=10\n",
         [&] { EXPECT_EQ(ch1.max, 150); }},
        {"layout positions and icons", "[gui-24x12]\nToggle=600,-3,300,-1,2,HOLD1\nV-trim=1,1,999\n",
         [] {
             const elem& t = Model.pagecfg2.elem[0];
             // The horizontal position has nine bits, so 600 stops at 511. The icon numbers and
             // the trim source are bytes and stop at 255, and negative numbers become 0.
             EXPECT_EQ(ELEM_X(t), 511u);
             EXPECT_EQ(ELEM_Y(t), 0u);
             EXPECT_EQ(t.extra[0], 255);
             EXPECT_EQ(t.extra[1], 0);
             EXPECT_EQ(Model.pagecfg2.elem[1].src, 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A load starts from the defaults again, so a case does not see the values of the one
        // before it.
        load(std::string("name=N\n") + c.text);
        c.check();
    }
}

TEST_F(ModelFile, ANumericProtocolOptionClampsToItsTablesRange) {
    // Each option is a name followed by its values and a null, and one more null ends the table. A
    // numeric option lists its lowest and highest number first, and the file's number is clamped
    // between them.
    static const char* opts[] = {"Period (ms)", "6", "14", nullptr, "Center PW", "1000", "1800", "3276810", nullptr,
                                 "Polarity", "Normal", "Inverted", nullptr, nullptr};
    // Has to come before the loads, since the protocol line in the model file brings in the module
    // that answers with this table.
    serve_options(PROTOCOL_SBUS, opts);
    struct Row {
        const char* text;
        s16 period, centre;
    } rows[] = {
        {"Period (ms)=100\nCenter PW=65536\n", 14, 1800},
        {"Period (ms)=-70000\nCenter PW=999\n", 6, 1000},
        {"Period (ms)=9\nCenter PW=abc\n", 9, 1000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        load(std::string("name=S\n[radio]\nprotocol=SBUS\n[protocol_opts]\n") + r.text);
        EXPECT_EQ(Model.proto_opts[0], r.period);
        // 65536 clamps to 1800, where a 16-bit wrap to 0 would have ended at 1000. Text that is no
        // number counts as 0 and so gives the lowest value, 1000.
        EXPECT_EQ(Model.proto_opts[1], r.centre);
    }
}

// What the mixer list holds after a read: source, destination, scalar and
// the first curve point of the first slots.
struct Line {
    u8 src, dest;
    s8 scalar, point;
    bool operator==(const Line&) const = default;
};
// The fields are byte types, which a stream would print as characters, hence the conversions to
// int.
std::ostream& operator<<(std::ostream& o, const Line& l) {
    return o << "{src " << int(l.src) << " dest " << int(l.dest) << " scalar " << int(l.scalar) << " point "
             << int(l.point) << "}";
}
std::vector<Line> lines() {
    std::vector<Line> v;
    for (const Mixer& m : Model.mixers) {
        // Stops at the first free slot, so a gap left inside the list would show up as missing
        // lines.
        if (!m.src) break;
        v.push_back({m.src, m.dest, m.scalar, m.curve.points[0]});
    }
    return v;
}

TEST_F(ModelFile, AMixerLineNamingNothingIsLeftOutWithAllItsKeys) {
    // A mixer line that names nothing gives its slot back: the next good mixer takes slot 0, and
    // keys such as points=80 must not end up in a neighbour. Expected destinations count from 0,
    // so Ch2 is 1, and 100 is the scalar of a mixer that sets none.
    struct Row {
        const char* name;
        const char* text;
        std::vector<Line> lines;
    } rows[] = {
        {"unknown destination", "[mixer]\nsrc=AIL\nscalar=50\ndest=THR\npoints=80\n[mixer]\nsrc=ELE\ndest=Ch2\n",
         {{INP_ELEVATOR, 1, 100, 0}}},
        {"destination past the virtual channels", "[mixer]\nsrc=AIL\ndest=PPM1\n", {}},
        {"unknown source", "[mixer]\nsrc=Nosuch\ndest=Ch1\npoints=80,80\n[mixer]\nsrc=ELE\ndest=Ch2\n",
         {{INP_ELEVATOR, 1, 100, 0}}},
        {"source None", "[mixer]\nsrc=None\ndest=Ch1\nscalar=10\n[mixer]\nsrc=THR\ndest=Ch3\n",
         {{INP_THROTTLE, 2, 100, 0}}},
        {"an inverted nothing", "[mixer]\nsrc=!\ndest=Ch1\n", {}},
        {"the lines around it stay", "[mixer]\nsrc=AIL\ndest=Ch1\nscalar=40\n[mixer]\nsrc=ELE\ndest=Nosuch\n"
                                     "scalar=7\n[mixer]\nsrc=RUD\ndest=Ch4\npoints=5\n",
         {{INP_AILERON, 0, 40, 0}, {INP_RUDDER, 3, 100, 5}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        clear_model(1);
        put("template/t.ini", r.text);
        // One failed line makes the whole result 0, although the good mixers around it are still
        // loaded.
        EXPECT_EQ(CONFIG_ReadTemplate("t.ini"), 0) << "the naming line fails";
        EXPECT_EQ(lines(), r.lines);
        for (const Mixer& m : Model.mixers) {
            if (m.src) continue;
            EXPECT_EQ(m.scalar, 100) << "a free slot keeps no key";
            EXPECT_EQ(m.curve.points[0], 0);
        }
    }
}

TEST_F(ModelFile, ALineWithAnUnknownDestinationDoesNotDriveChannelOne) {
    load("name=D\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\ncurvetype=fixed\nscalar=50\nusetrim=0\n"
         "[mixer]\nsrc=ELE\ndest=Nosuch\ncurvetype=fixed\nusetrim=0\n");
    MIXER_CalcChannels();
    // Fixed curves leave the sticks out of the result, so a scalar of 50 gives 5000. Had the
    // unknown destination fallen back to channel 1, the second mixer with its default scalar of
    // 100 would have changed this value.
    EXPECT_EQ(Channels[0], 5000);
}

TEST_F(ModelFile, LongNamesAreCutBeforeACharacterThatDoesNotFit) {
    // "é" is two bytes, "€" three: a cut inside either drops all of it.
    const std::string name = std::string(21, 'n') + "é";
    const std::string virt = std::string(7, 'v') + "€";
    const std::string format = std::string(14, 'f') + "é";
    // A display format holds 15 bytes of text: 14 + 2 = 16 is one too many and loses the whole
    // character, while 13 + 2 = 15 fits.
    load("name=" + name + "\n[virtchan1]\nname=" + virt + "\n[channel1]\ndisplay-format=" + format +
         "\n[channel2]\ndisplay-format=" + std::string(13, 'f') + "é\n");
    EXPECT_EQ(std::string(Model.name), std::string(21, 'n'));
    EXPECT_EQ(std::string(Model.virtname[0]), std::string(7, 'v'));
    EXPECT_EQ(std::string(Model.limits[0].displayformat), std::string(14, 'f'));
    EXPECT_EQ(std::string(Model.limits[1].displayformat), std::string(13, 'f') + "é") << "what fits stays";
    // The folder counts too. "modelico/" and 13 letters take 22 bytes, and the two-byte character
    // would make 24 where 23 fit, so it goes, and the extension with it.
    CONFIG_ParseIconName(Model.icon, (std::string(13, 'i') + "é.bmp").c_str());
    EXPECT_EQ(std::string(Model.icon), "modelico/" + std::string(13, 'i'));
}

TEST_F(ModelFile, AKeyInTheTailOfAnOverLongCommentHasNoEffect) {
    // This comment fills the reader's 199 bytes exactly, so the name and max keys appended to it
    // below lie in the part that is skipped.
    const std::string comment = ";" + std::string(198, 'c');
    load("name=Kept\n" + comment + "name=Injected\n[channel1]\n" + comment + "max=10\n");
    EXPECT_STREQ(Model.name, "Kept");
    // 150 is the default, so the hidden max=10 did not reach channel 1.
    EXPECT_EQ(Model.limits[0].max, 150);
}

}  // namespace

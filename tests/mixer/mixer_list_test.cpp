// The mixer-line list: replacing a destination's lines, compacting,
// grouping by destination and the in-place reorder.
#include <utility>
#include <vector>

#include "mixer/mixer_fixture.h"

namespace {

using qvtest::MixerFixture;

class MixerList : public MixerFixture {
  protected:
    void SetUp() override {
        MixerFixture::SetUp();
        // The rewrite drops lines whose destination has template none, so every destination gets a
        // simple template first; otherwise the lines under test would vanish.
        for (u8& t : Model.templates) t = MIXERTEMPLATE_SIMPLE;
    }
    static int used_lines() {
        int n = 0;
        // The mask removes the inversion bit, so an inverted "none" is not counted as a used line.
        for (const Mixer& m : Model.mixers) n += (m.src & SRC_INDEX_MASK) != 0;
        return n;
    }
    // Destination and source of each used line, in list order.
    static std::vector<std::pair<int, int>> layout() {
        std::vector<std::pair<int, int>> out;
        for (const Mixer& m : Model.mixers)
            if (m.src) out.emplace_back(m.dest, m.src);
        return out;
    }
};

TEST_F(MixerList, ReplacesOneDestinationAndGroupsByDestination) {
    use_lines({line(1, 3), line(2, 0), line(3, 3), line(4, 17), line(5, 1)});
    Mixer fresh[] = {line(9, 3), line(10, 3)};
    ASSERT_EQ(MIXER_SetMixers(fresh, 2), 1);
    // The old lines of destination 3 (sources 1 and 3) are gone, and the new ones stand between
    // destinations 1 and 17 in the order they were given.
    const std::vector<std::pair<int, int>> expected = {{0, 2}, {1, 5}, {3, 9}, {3, 10}, {17, 4}};
    EXPECT_EQ(layout(), expected);
    // Five lines less two plus two leaves five, so slot 5 must be free for a pass to stop there.
    EXPECT_EQ(Model.mixers[5].src, 0);
}

TEST_F(MixerList, RefusesThe105thLineAndChangesNothing) {
    for (int i = 0; i < 100; i++) Model.mixers[i] = line(INP_AILERON, 0);
    Mixer five[5];
    for (Mixer& m : five) m = line(INP_ELEVATOR, 1);
    // The variable Model hides the type of the same name, hence the word struct.
    struct Model before = Model;
    // 100 + 5 is one more than the 104 slots. The refusal has to come before the first write,
    // which the byte comparison shows.
    EXPECT_EQ(MIXER_SetMixers(five, 5), 0);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    EXPECT_EQ(MIXER_SetMixers(five, 4), 1);
    EXPECT_EQ(used_lines(), 104);
    // Replacing lines of a full destination counts only the others.
    Mixer two[2] = {line(INP_RUDDER, 0), line(INP_RUDDER, 0)};
    EXPECT_EQ(MIXER_SetMixers(two, 2), 1);
    // The 100 lines of destination 0 make way for two, next to the four of destination 1.
    EXPECT_EQ(used_lines(), 6);
}

TEST_F(MixerList, LinesOfTemplateNoneOrCyclicDestinationsAreDropped) {
    Model.templates[2] = MIXERTEMPLATE_NONE;
    Model.templates[4] = MIXERTEMPLATE_CYC2;
    use_lines({line(1, 2), line(2, 4), line(3, 5), line(4, 30)});
    // An empty request replaces nothing but still filters and compacts the list. Destination 30
    // goes too, though every template entry not changed above is simple.
    EXPECT_EQ(MIXER_SetMixers(nullptr, 0), 1);
    const std::vector<std::pair<int, int>> kept = {{5, 3}};
    EXPECT_EQ(layout(), kept);
    // Adding a line to a destination with template none is reported as a success, yet the line
    // does not stay.
    Mixer none[] = {line(6, 2)};
    EXPECT_EQ(MIXER_SetMixers(none, 1), 1);
    EXPECT_EQ(layout(), kept);
}

TEST_F(MixerList, AppendedLinesGetTheirTrimUnlessComplex) {
    Model.templates[1] = MIXERTEMPLATE_COMPLEX;
    Mixer simple[] = {line(INP_AILERON, 0)};
    Mixer complex[] = {line(INP_ELEVATOR, 1)};
    MIXER_SetMixers(simple, 1);
    MIXER_SetMixers(complex, 1);
    EXPECT_TRUE(Model.mixers[0].flags & MIXER_APPLY_TRIM);
    // The flag is added from the template of the destination, so a line for a complex one keeps
    // the flags it was given.
    EXPECT_FALSE(Model.mixers[1].flags & MIXER_APPLY_TRIM);
}

TEST_F(MixerList, EmptyLinesAreSkippedUnlessFixed) {
    Mixer lines[] = {line(0, 6), line(0, 6), line(INP_AUX2, 6)};
    lines[1].curve.type = CURVE_FIXED;
    MIXER_SetMixers(lines, 3);
    // A source of 0 marks a free slot and would end the list, so the kept fixed line gets source
    // 1. The first line, empty and not fixed, is left out.
    const std::vector<std::pair<int, int>> expected = {{6, 1}, {6, INP_AUX2}};
    EXPECT_EQ(layout(), expected);
}

TEST_F(MixerList, GetMixersCopiesOneDestinationInOrder) {
    use_lines({line(1, 3), line(2, 0), line(3, 3), line(4, 3)});
    Mixer out[2];
    // Three lines match but the room is for two, so the copy stops there and the result is the
    // number copied.
    EXPECT_EQ(MIXER_GetMixers(3, out, 2), 2);
    EXPECT_EQ(out[0].src, 1);
    EXPECT_EQ(out[1].src, 3);
}

TEST_F(MixerList, ReorderPermutesInPlace) {
    use_lines({line(1, 0), line(2, 0), line(3, 0), line(4, 0), line(5, 0)});
    const u8 order[] = {3, 0, 4, 1, 2};
    MIXER_ReorderMixers(Model.mixers, order, 5);
    const std::vector<std::pair<int, int>> expected = {{0, 4}, {0, 1}, {0, 5}, {0, 2}, {0, 3}};
    EXPECT_EQ(layout(), expected);
}

TEST_F(MixerList, ReorderOfABrokenOrderEnds) {
    use_lines({line(1, 0), line(2, 0), line(3, 0)});
    // A repeated entry and one past the list form no closed cycle. The call still has to return,
    // with the first slot filled from old slot 1.
    const u8 order[] = {1, 1, 7};
    MIXER_ReorderMixers(Model.mixers, order, 3);
    EXPECT_EQ(Model.mixers[0].src, 2);
}

TEST_F(MixerList, InitMixerKeepsSmoothingAndFlags) {
    Mixer m = line(9, 9, MUX_ADD, 20, 5);
    m.curve.type = CURVE_9POINT | CURVE_SMOOTH;
    m.curve.points[3] = 40;
    MIXER_InitMixer(&m, 4);
    // The default source is the input numbered one above the destination: 4 gives 5.
    EXPECT_EQ(m.src, 5);
    EXPECT_EQ(m.dest, 4);
    EXPECT_EQ(m.scalar, 100);
    EXPECT_EQ(m.offset, 0);
    // Only the curve shape falls back to expo; the smoothing bit is carried over from the old
    // type.
    EXPECT_EQ(m.curve.type, CURVE_EXPO | CURVE_SMOOTH);
    EXPECT_EQ(m.curve.points[3], 0);
    EXPECT_EQ(m.flags, MUX_ADD);
}

TEST_F(MixerList, NamesAndDefaults) {
    EXPECT_STREQ(MIXER_TemplateName(MIXERTEMPLATE_EXPO_DR), "Expo&DR");
    EXPECT_STREQ(MIXER_TemplateName(7), "Unknown");
    EXPECT_STREQ(MIXER_SwashType(SWASH_TYPE_120X), "120X");
    EXPECT_STREQ(MIXER_SwashType(5), "");
    EXPECT_EQ(MIXER_GetChannelDisplayScale(20), 100);
    // The result is itself a printf format, so the percent sign is doubled.
    EXPECT_STREQ(MIXER_GetChannelDisplayFormat(3), "%3d%%");
    // There are 16 outputs with limits, 0 to 15; a caller must expect a null pointer beyond them.
    EXPECT_EQ(MIXER_GetLimit(16), nullptr);
}

}  // namespace

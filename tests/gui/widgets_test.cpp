// Labels, text selects and graphs as the screen shows them; the stepping
// rule of text selects; each widget drawing in its own font.
#include "gui/gui_fixture.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

guiLabel_t label, big;
guiTextSelect_t select;
guiButton_t button;
guiBarGraph_t bar;
s32 bar_value;
int steps[4];  // calls with -2, -1, +1, +2
int selects;
// The select that the long-press callback builds in the storage of the old one.
guiObject_t* rebuilt;

// Counts the steps by direction. A call with dir 0 counts nothing, so fetching the text without a
// step leaves the counters alone and a test can compare them exactly.
const char* step_text(guiObject_t*, int dir, void*) {
    if (dir == -2) ++steps[0];
    if (dir == -1) ++steps[1];
    if (dir == 1) ++steps[2];
    if (dir == 2) ++steps[3];
    return "val";
}
void selected(guiObject_t*, void*) { ++selects; }
s32 bar_cb(void*) { return bar_value; }

// Holds the helpers for drawing one widget at a time and reading it back as screen text. The
// widgets themselves are globals of the file, so their storage is shared by the tests and by the
// rows of a table.
class Widgets : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The counters are globals and would otherwise carry over from the test before. bar_value
        // is not reset here, so a test with a graph sets it before the graph is created.
        for (int& s : steps) s = 0;
        selects = 0;
    }
    const LabelDesc& plain() { return Display.font[LABEL_STYLE_DEFAULT]; }
    void make_select(u8 enable, bool with_select_cb) {
        GUI_CreateTextSelectPlate(&select, 5, 3, 6, 1, &plain(), with_select_cb ? selected : nullptr, step_text,
                                  nullptr);
        // Bit 0 lets LEFT and RIGHT step the value, bit 1 lets the select callback run: 1 is
        // values only, 2 is ENTER only, 3 is both.
        select.enable = enable;
    }
    static std::string trim_line(int y, int x, int w) { return line(y).substr(static_cast<size_t>(x), static_cast<size_t>(w)); }
};

// The value moves by the small or large step, is rounded to a multiple of the small step and is
// held within the limits. From 3 with a step of 5, up gives 8 and snaps to 10; from -3, down gives
// -8 and snaps to -10. A limit wins over the step: 95 + 5 stops at 98. Direction 0 returns the
// value as it is, even out of range, and reports no change.
TEST(TextSelectHelper, StepsClampThenSnapAndNeverMoveWithoutADirection) {
    struct Row {
        const char* name;
        s32 value, min, max;
        s8 dir;
        u32 small, large;
        s32 result;
        u8 changed;
    } rows[] = {
        {"up past the end stops there", 7, 0, 10, 1, 5, 10, 10, 1},
        {"up at the end", 10, 0, 10, 1, 5, 10, 10, 0},
        {"up snaps to the small step", 3, 0, 100, 1, 5, 10, 10, 1},
        {"down by one", 3, 0, 100, -1, 1, 10, 2, 1},
        {"large step down clamps", 15, 0, 100, -2, 1, 20, 0, 1},
        {"no direction leaves even an odd value", 7, 0, 100, 0, 5, 10, 7, 0},
        {"no direction leaves a value out of range", 150, 0, 100, 0, 1, 10, 150, 0},
        {"signed range below zero", -5, -100, 100, -2, 1, 10, -15, 1},
        {"a maximum off the step is reached exactly", 95, 0, 98, 1, 5, 10, 98, 1},
        {"at the maximum off the step nothing moves", 98, 0, 98, 1, 5, 10, 98, 0},
        {"large steps beyond 32 bits of unsigned", 0, -1000000, 1000000, -2, 1, 100000, -100000, 1},
        {"down from zero by a small step above 1", 0, -100, 100, -1, 5, 10, -5, 1},
        {"down below zero keeps going", -5, -100, 100, -1, 5, 10, -10, 1},
        {"up below zero", -10, -100, 100, 1, 5, 10, -5, 1},
        {"below zero snaps to the nearest multiple", -3, -100, 100, -1, 5, 10, -10, 1},
        {"up to zero from below", -7, -100, 100, 1, 5, 10, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Neither 0 nor 1, so a helper that leaves the flag unwritten fails both kinds of row.
        u8 changed = 9;
        EXPECT_EQ(GUI_TextSelectHelper(r.value, r.min, r.max, r.dir, r.small, r.large, &changed), r.result);
        EXPECT_EQ(changed, r.changed);
    }
}

TEST_F(Widgets, ASelectedLabelMovesBehindAMarkUnlessFilled) {
    LabelDesc fill = plain();
    fill.style = LABEL_FILL;
    GUI_CreateLabelBox(&label, 2, 5, 10, 1, &plain(), nullptr, [](guiObject_t*, s8, const void*) {}, "Name");
    GUI_CreateLabelBox(&big, 2, 7, 10, 1, &fill, nullptr, [](guiObject_t*, s8, const void*) {}, "Fill");
    EXPECT_EQ(trim_line(5, 2, 6), "Name  ");
    // The mark takes the first column of the box and pushes the text one column right.
    GUI_SetSelected(&label.header);
    EXPECT_EQ(trim_line(5, 2, 6), "]Name ");
    // There is one selection: taking it to the filled label removes the mark from the first, whose
    // text moves back. The filled label's text stays where it was.
    GUI_SetSelected(&big.header);
    EXPECT_EQ(trim_line(7, 2, 6), "Fill  ");
    EXPECT_EQ(trim_line(5, 2, 6), "Name  ");
}

// The edges stand outside the plate and tell which keys work: angle brackets for values and ENTER,
// square ones for values, round ones for ENTER. With nothing enabled the select is marked like a
// plain label, inside its own box.
TEST_F(Widgets, TextSelectEdgesShowWhatTheKeysDo) {
    struct Row {
        const char* name;
        u8 enable;
        bool is_selected;
        const char* shown;  // columns 4 to 11
    } rows[] = {
        {"values and ENTER, selected", 3, true, "<val   >"},
        {"values only, selected", 1, true, "[val   ]"},
        {"ENTER only, selected", 2, true, "(val   )"},
        {"not selected", 3, false, " val    "},
        {"disabled, selected", 0, true, " ]val   "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        make_select(r.enable, true);
        if (r.is_selected) GUI_SetSelected(&select.header);
        EXPECT_EQ(trim_line(3, 4, 8), r.shown);
        // The next row creates its select in the same storage, so the old object has to leave the
        // GUI's list first.
        GUI_RemoveAllObjects();
    }
}

TEST_F(Widgets, ShortPressStepsOnReleaseAndHoldingStepsLargeOnEachRepeat) {
    make_select(1, false);
    GUI_SetSelected(&select.header);
    tap(Button::Right);
    EXPECT_EQ(steps[2], 1);
    // Three repeats fall within 720 ms, each a large step of -2; the next would come at 800 ms.
    hold(Button::Left, 720);  // repeats after 500, 600 and 700 ms
    EXPECT_EQ(steps[0], 3);
    EXPECT_EQ(steps[1], 0) << "no step when a long press ends";
    tap(Button::Enter);
    EXPECT_EQ(selects, 0);
}

// With the values disabled, LEFT and RIGHT call the select callback in place of stepping. A
// missing callback or a cleared bit 1 makes ENTER do nothing, and none of these rows may count a
// step.
TEST_F(Widgets, EnterActsOnlyWithASelectCallbackAndPressEnabled) {
    struct Row {
        const char* name;
        u8 enable;
        bool with_select_cb;
        Button key;
        int selects;
        int steps;
    } rows[] = {
        {"no select callback", 3, false, Button::Enter, 0, 0},
        {"press disabled", 1, true, Button::Enter, 0, 0},
        {"press enabled", 3, true, Button::Enter, 1, 0},
        {"disabled values: LEFT selects", 2, true, Button::Left, 1, 0},
        {"disabled values: RIGHT selects", 2, true, Button::Right, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        selects = 0;
        for (int& s : steps) s = 0;
        make_select(r.enable, r.with_select_cb);
        GUI_SetSelected(&select.header);
        tap(r.key);
        EXPECT_EQ(selects, r.selects);
        EXPECT_EQ(steps[0] + steps[1] + steps[2] + steps[3], r.steps);
        GUI_RemoveAllObjects();
    }
}

// The value callback of a long press may rebuild the page in the same
// storage: nothing of the old select may be written after the call.
TEST_F(Widgets, ALongPressWritesNothingAfterItsCallbackRebuiltThePage) {
    GUI_CreateTextSelectPlate(&select, 5, 3, 6, 1, &plain(), nullptr,
                              [](guiObject_t* obj, int dir, void*) -> const char* {
                                  // Just the large step to the right rebuilds the page; other
                                  // calls only supply the text.
                                  if (dir != 2) return "v";
                                  GUI_RemoveAllObjects();
                                  // Zeroed storage makes a late write visible: a state stored
                                  // through the old pointer after the callback returns would land
                                  // in the new select.
                                  memset(&select, 0, sizeof select);
                                  rebuilt = GUI_CreateTextSelectPlate(&select, 5, 3, 6, 1, &Display.font[0], nullptr,
                                                                      step_text, nullptr);
                                  GUI_SetSelected(rebuilt);
                                  (void)obj;
                                  return "v";
                              },
                              nullptr);
    GUI_SetSelected(&select.header);
    board().press(Button::Right);
    // Long enough for the first repeat at 500 ms and too short for the second at 600 ms, so the
    // page is rebuilt once.
    scan_for(520);
    EXPECT_EQ(select.state, 0) << "the new select is idle";
    board().release(Button::Right);
    scan_for(100);
    // The new select counts in step_text, so a short step on this release would show up as
    // steps[2].
    EXPECT_EQ(steps[2], 0) << "its release steps nothing";
}

TEST_F(Widgets, EachDrawingSelectsItsOwnFont) {
    LabelDesc large = plain();
    large.font = 2;
    GUI_CreateLabelBox(&big, 0, 1, 24, 1, &large, nullptr, nullptr, "BIG");
    GUI_CreateButtonPlateText(&button, 1, 4, 6, 1, &plain(), nullptr, nullptr, "Btn");
    make_select(1, false);
    qvtest::screen();
    // This second pass starts with the font that the first one left set, which would show in an
    // object that relied on it.
    GUI_RedrawAllObjects();
    qvtest::screen();
    sim::Ia9211& chip = board().display;
    EXPECT_TRUE(chip.double_height(1)) << "the big label's line";
    EXPECT_FALSE(chip.double_height(2)) << "the select's line (chip row 2 is screen line 3)";
    EXPECT_FALSE(chip.double_height(3)) << "the button's line";
    // Leaves the large font set on purpose; the blank fill has to choose its own.
    LCD_SetFont(2);
    GUI_DrawBackground(0, 6, 24, 1);
    EXPECT_FALSE(chip.double_height(5)) << "a blank fill";
}

TEST_F(Widgets, TrimsAndDialogFramesDrawInTheNormalFontWhateverCameBefore) {
    // Static because the dialog is still open when the test body returns, and the GUI refers to it
    // until the objects are removed.
    static guiDialog_t dialog;
    bar_value = 0;
    GUI_CreateBarGraph(&bar, 0, 4, 11, 1, -100, 100, TRIM_HORIZONTAL, bar_cb, nullptr);
    LCD_SetFont(2);
    EXPECT_EQ(trim_line(4, 0, 11), "[====^====]");
    LCD_SetFont(2);
    GUI_CreateDialog(&dialog, 1, 1, 22, 10, nullptr, nullptr, [](u8, void*) {}, dtOk, const_cast<char*>("Hi"));
    EXPECT_TRUE(qvtest::dialog_shows("Hi"));
    for (int row = 0; row < 12; ++row) EXPECT_FALSE(board().display.double_height(row)) << "chip row " << row;
}

TEST_F(Widgets, BlankFillsClipToTheScreenAndIgnoreEmptySizes) {
    GUI_CreateLabelBox(&label, 0, 2, 24, 1, &plain(), nullptr, nullptr, "abcdefghijklmnopqrstuvwx");
    GUI_CreateLabelBox(&big, 0, 3, 24, 1, &plain(), nullptr, nullptr, "ABCDEFGHIJKLMNOPQRSTUVWX");
    qvtest::screen();
    // Columns 20 to 29 are asked for, but the screen ends at 23, so four cells go blank.
    GUI_DrawBackground(20, 2, 10, 1);
    EXPECT_EQ(line(2), "abcdefghijklmnopqrst    ");
    // The O of the label is expected as the digit 0, which is how the screen reads back.
    EXPECT_EQ(line(3), "ABCDEFGHIJKLMN0PQRSTUVWX") << "nothing wraps onto the next line";
    GUI_DrawBackground(0, 3, -1, 1);
    GUI_DrawBackground(0, 3, 5, 0);
    EXPECT_EQ(line(3), "ABCDEFGHIJKLMN0PQRSTUVWX");
}

// In the upper half the marker is a left angle bracket, in the lower half a right one, and at the
// centre a caret; away from the centre an l marks the middle. Mirrored bars swap the ends. Values
// beyond the range stop at the end, and a range of zero puts the marker at the minimum's end.
TEST_F(Widgets, TrimIndicatorsPlaceTheirMarkerByValueAndClamp) {
    struct Row {
        const char* name;
        BarGraphDirection dir;
        s16 min, max;
        s32 value;
        const char* shown;
    } rows[] = {
        {"centre", TRIM_HORIZONTAL, -10000, 10000, 0, "[====^====]"},
        {"maximum, mirrored", TRIM_INVHORIZONTAL, -10000, 10000, 10000, "<====l====]"},
        {"minimum", TRIM_HORIZONTAL, -10000, 10000, -10000, ">====l====]"},
        {"minimum, mirrored", TRIM_INVHORIZONTAL, -10000, 10000, -10000, "[====l====>"},
        {"above the range", TRIM_HORIZONTAL, -100, 100, 30000, "[====l====<"},
        {"below the range", TRIM_HORIZONTAL, -100, 100, -30000, ">====l====]"},
        {"no range", TRIM_HORIZONTAL, 5, 5, 5, "^====l====]"},
        {"no range, mirrored", TRIM_INVHORIZONTAL, 5, 5, 5, "[====l====^"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bar_value = r.value;
        GUI_CreateBarGraph(&bar, 0, 4, 11, 1, r.min, r.max, r.dir, bar_cb, nullptr);
        EXPECT_EQ(trim_line(4, 0, 11), r.shown);
        GUI_RemoveAllObjects();
    }
}

TEST_F(Widgets, VerticalTrimPutsTheMaximumAtTheTop) {
    struct Row {
        s32 value;
        int marker_line;
        char marker;
    } rows[] = {{0, 6, ']'}, {10000, 2, '>'}, {-10000, 10, '<'}, {20000, 2, '>'}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        bar_value = r.value;
        GUI_CreateBarGraph(&bar, 3, 2, 1, 9, -10000, 10000, TRIM_VERTICAL, bar_cb, nullptr);
        const std::vector<std::string> lines = qvtest::screen();
        std::string column;
        for (int y = 2; y <= 10; ++y) column += lines[static_cast<size_t>(y)][3];
        std::string want = "^===-===`";
        want[static_cast<size_t>(r.marker_line - 2)] = r.marker;
        EXPECT_EQ(column, want);
        GUI_RemoveAllObjects();
    }
}

// A bar one column wide has no room between its borders. The label's line crosses the box at
// column 10 and has to read whole after the redraw.
TEST_F(Widgets, ABarTooNarrowForItsBorderStaysInItsBox) {
    GUI_CreateLabelBox(&label, 0, 5, 24, 1, &plain(), nullptr, nullptr, "abcdefghijklmnopqrstuvwx");
    bar_value = 50;
    GUI_CreateBarGraph(&bar, 10, 4, 1, 3, 0, 100, BAR_VERTICAL, bar_cb, nullptr);
    qvtest::screen();
    _GUI_Redraw(&bar.header);
    // The box has 1 x 3 cells, and two transfers for each give the limit of 6.
    EXPECT_LE(transfers_of_refresh(), 2u * 3) << "no more than blanking its box";
    EXPECT_EQ(line(5), "abcdefghijklmnopqrstuvwx");
}

}  // namespace

// The on-screen keyboard: walking the keys, typing in each layout, capitals,
// delete, the length and value limits, finishing, and its redraw under a
// dialog that closes.
#include <optional>

#include "gui/gui_fixture.h"
#include "music.h"
#include "support/buzzer.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

// Types on the on-screen keyboard and checks the text, the highlighted key, the drawn rows and the
// tunes played. The keyboard edits the shared text buffer in place, writes the shared result when
// it finishes and calls done_cb, which counts the calls. Tests reach a key either by arrows or by
// setting its code as the highlighted one and pressing ENTER. SetUp builds a volume with a sound
// file, so that key presses and refusals at the length limit can be told apart by pitch.
guiKeyboard_t kb;
guiDialog_t dialog;
char text[24];
s32 result;
int finished;

void done_cb(guiObject_t*, void*) { ++finished; }

// The key and length tunes, each one note.
constexpr unsigned kKeyHz = 524, kMaxLenHz = 659;

class Keyboard : public GuiFixture {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(volume.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512"));
        ASSERT_EQ(volume.mtool("mmd", "::media").status, 0);
        // Each tune is a single note, so counting tones at one frequency counts the events that
        // played it.
        ASSERT_TRUE(volume.put("media/sound.ini", "[key_pressing]\nc1=30\n[max_len]\ne1=30\n"));
        volume.fit();
        // The volume is complete before the board starts, and the base setup starts the flash chip
        // before FS_Init reads from it.
        GuiFixture::SetUp();
        ASSERT_TRUE(FS_Init());
        SOUND_Init();
        // Created last, once the sound is ready; the optional lets it wait until then instead of
        // being built with the fixture.
        tones.emplace();
        finished = 0;
        result = 0;
    }
    void open(KeyboardType type, const char* start, s32 max) {
        // The start text and whatever is typed after it must fit the 24-byte buffer.
        strcpy(text, start);
        GUI_CreateKeyboard(&kb, type, text, max, done_cb, &result);
        qvtest::screen();
    }
    // Highlights `code` as the arrows would and presses ENTER on it.
    void type(u8 code) {
        kb.lastchar = code;
        tap(Button::Enter);
    }
    void type_all(const char* codes) {
        // Each byte is a key code, so "\x08" in a row presses delete.
        for (; *codes; ++codes) type(static_cast<u8>(*codes));
    }
    qvtest::Volume volume;
    std::optional<qvtest::ToneLog> tones;
};

TEST_F(Keyboard, ArrowsWalkTheLetterLayoutAndWrap) {
    open(KEYBOARD_ALPHA, "", 20);
    // The bracket in column 2 marks the highlighted key to its right.
    EXPECT_EQ(line(5), "  ]q w e r t y u i o p  ") << "Q first, in lower case";
    struct Step {
        Button key;
        int times;
        char lands_on;
    } steps[] = {
        {Button::Right, 9, 'P'}, {Button::Right, 1, 'Q'}, {Button::Left, 1, 'P'},
        {Button::Down, 1, 'L'},   // row 1 has nine keys
        {Button::Down, 1, 8},     // delete, the last key of row 2
        {Button::Down, 1, 6},     // done
        {Button::Up, 1, 8},       // back to delete
        {Button::Up, 2, 'P'},     // the column remembered from P
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.lands_on);
        taps(s.key, s.times);
        EXPECT_EQ(kb.lastchar, static_cast<u8>(s.lands_on));
    }
    EXPECT_EQ(line(5), "   q w e r t y u i o]p  ");
    // One note per press: 9 + 1 + 1 + 1 + 1 + 1 + 1 + 2 = 17.
    EXPECT_EQ(tones->count({kKeyHz}), 17);
}

TEST_F(Keyboard, LettersTypeInLowerCaseUntilCapitalsAndStopAtTheLength) {
    open(KEYBOARD_ALPHA, "ab", 4);
    type('Q');
    type(9);  // caps
    EXPECT_EQ(line(5), qvtest::glyphs("   Q W E R T Y U I O P  "));
    // The fourth character fills the limit of 4, so the E below is refused and plays the limit
    // tune once.
    type('W');
    EXPECT_STREQ(text, "abqW");
    EXPECT_EQ(line(2).substr(2, 5), "abqW ");
    type('E');
    EXPECT_STREQ(text, "abqW");
    EXPECT_EQ(tones->count({kMaxLenHz}), 1);
}

TEST_F(Keyboard, DeleteRemovesOneAndHeldEmptiesTheText) {
    open(KEYBOARD_ALPHA, "abc", 20);
    type(8);
    EXPECT_STREQ(text, "ab");
    kb.lastchar = 8;
    // Held far longer than the 100 ms of a tap, which makes delete clear the whole text.
    hold(Button::Enter, 520);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(line(2), std::string(24, ' '));
    type(8);
    EXPECT_STREQ(text, "") << "deleting from nothing";
}

TEST_F(Keyboard, NumbersStayWithinTheLargestValue) {
    struct Row {
        const char* name;
        const char* start;
        s32 max;
        const char* keys;
        const char* result;
    } rows[] = {
        {"a digit past the maximum is refused", "", 255, "256", "25"},
        {"no leading zero stays", "", 255, "07", "7"},
        {"a lone zero", "", 255, "0", "0"},
        {"up to the largest value", "214748364", 2147483647, "7", "2147483647"},
        {"one more would not fit", "214748364", 2147483647, "8", "214748364"},
        {"a start text already too large", "3000000000", 2147483647, "1", "3000000000"},
        {"delete still works", "3000000000", 2147483647, "\x08", "300000000"},
    };
    // With a maximum of 255, "256" stops at 25 because 256 is too large. At the top of the range
    // 2147483648 is one more than an s32 holds, so that digit has to be refused without wrapping
    // to a negative number. A start text above the limit takes no digit but can still be
    // shortened.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        open(KEYBOARD_NUM, r.start, r.max);
        type_all(r.keys);
        EXPECT_STREQ(text, r.result);
        // The next row uses the same keyboard object again, so it must be off the screen first.
        GUI_RemoveAllObjects();
    }
}

TEST_F(Keyboard, ExitCancelsAndDoneKeepsAPositiveResult) {
    struct Row {
        const char* name;
        bool done;
        s32 before, after;
    } rows[] = {{"exit", false, 5, 0}, {"done keeps 5", true, 5, 5}, {"done sets 1", true, 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        open(KEYBOARD_ALPHA, "", 8);
        // Set after opening, so that only finishing can change it: EXIT clears it, while DONE
        // keeps a positive value and turns 0 into 1.
        result = r.before;
        finished = 0;
        if (r.done)
            type(6);
        else
            tap(Button::Exit);
        EXPECT_EQ(result, r.after);
        EXPECT_EQ(finished, 1);
        tap(Button::Exit);
        EXPECT_EQ(finished, 1) << "finished: the keys are no longer its";
        GUI_RemoveAllObjects();
    }
}

TEST_F(Keyboard, TheLayoutKeySwitchesLayoutsAndKeepsTheHighlight) {
    open(KEYBOARD_ALPHA, "", 8);
    type(1);
    EXPECT_EQ(line(5), "   1 2 3 4 5 6 7 8 9 0  ");
    EXPECT_EQ(line(8).substr(0, 4), "]ABC");
    // The key in the same corner has code 2 in this layout, so ENTER alone switches back.
    EXPECT_EQ(kb.lastchar, 2);
    tap(Button::Enter);
    EXPECT_EQ(line(5), "   q w e r t y u i o p  ");
    EXPECT_EQ(line(8).substr(0, 4), "]012");
}

// A dialog over the keyboard (a low-battery warning while a name is typed).
TEST_F(Keyboard, IsDrawnAgainWhenADialogOverItCloses) {
    open(KEYBOARD_ALPHA, "name", 8);
    // The dialog covers rows 1 to 10, so the rows checked after it closes had all been under it.
    GUI_CreateDialog(&dialog, 1, 1, 22, 10, nullptr, nullptr, [](u8, void*) {}, dtOk, const_cast<char*>("Warn"));
    EXPECT_TRUE(qvtest::dialog_shows("Warn"));
    // Would move the highlight to W if the keyboard still received keys; the same press does so
    // once the dialog is closed.
    tap(Button::Right);
    EXPECT_EQ(kb.lastchar, 'Q') << "the keys belong to the dialog";
    tap(Button::Enter);
    const std::vector<std::string> lines = qvtest::screen();
    EXPECT_EQ(lines[2].substr(2, 5), "name ");
    EXPECT_EQ(lines[5], "  ]q w e r t y u i o p  ");
    EXPECT_EQ(lines[8], qvtest::glyphs(" 012     SPACE     DONE "));
    tap(Button::Right);
    EXPECT_EQ(kb.lastchar, 'W');
}

}  // namespace

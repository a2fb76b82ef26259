// The toggle-icon page: one highlighted position per switch position, UP and
// DOWN wrapping over them, "Revert", and the icon text the main page shares.
#include <array>

#include "gui/open_page_fixture.h"
#include "pages/text/main_elements.h"

namespace {

using sim::Button;

// Sets up three toggle elements that differ in their source: a hold switch with two positions, a
// flight mode switch with three and one with no source at all. Tests open the page through select,
// as the main page would for a chosen element, and follow the highlighted position in page memory
// and on the screen.
class TogglePage : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        memset(&Model.pagecfg2, 0, sizeof Model.pagecfg2);
        put(0, INP_HOLD0, {1, 2, 0});  // two positions
        put(1, INP_FMOD0, {3, 0, 4});  // three
        put(2, 0, {1, 1, 1});          // no source
    }
    // Each element gets its own row, starting at 2, and its three icons go into the extra bytes,
    // one per switch position.
    static void put(int i, u8 src, std::array<u8, 3> icons) {
        elem& e = Model.pagecfg2.elem[i];
        ELEM_SET(e, 18, static_cast<unsigned>(2 + i), ELEM_TOGGLE);
        e.src = src;
        memcpy(e.extra, icons.data(), 3);
    }
    static void select(int element) {
        TGLICO_Select(nullptr, element);
        GUI_RefreshScreen();
    }
    static int highlighted() { return pagemem.u.toggle_select_page.current_toggleicon; }
    // The position labels, the highlighted one behind the selection mark.
    static std::string positions() {
        std::string s;
        for (int y = 4; y < 12; y += 2) s += line(y).substr(0, 3) + "|";
        return s;
    }
};

TEST_F(TogglePage, OnlyAnElementWithASourceOpensIt) {
    select(2);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    // NUM_ELEMS is one past the last element and must be refused like an element without a source.
    select(NUM_ELEMS);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
    select(0);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TGLEDIT);
}

// With two positions, both keys lead from 0 to 1 and back, so the table goes round once with each.
TEST_F(TogglePage, ATwoPositionSwitchWrapsBothWays) {
    select(0);
    EXPECT_EQ(text(0), qvtest::glyphs("HOLD             Revert"));
    EXPECT_EQ(positions(), "]0:|1: |   |   |");
    struct Step {
        Button key;
        int to;
    } steps[] = {{Button::Down, 1}, {Button::Down, 0}, {Button::Up, 1}, {Button::Up, 0}};
    for (const Step& s : steps) {
        step(s.key);
        EXPECT_EQ(highlighted(), s.to);
    }
    step(Button::Up);
    EXPECT_EQ(positions(), "0: |]1:|   |   |");
}

TEST_F(TogglePage, AThreePositionSwitchShowsThreePositions) {
    select(1);
    EXPECT_EQ(text(0), qvtest::glyphs("FMODE            Revert"));
    // Up from position 0 wraps to the last one, which is 2 on this switch.
    step(Button::Up);
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(positions(), "0: |1: |]2:|   |");
}

TEST_F(TogglePage, RevertRestoresTheIconsItOpenedWithAndStays) {
    select(0);
    Model.pagecfg2.elem[0].extra[0] = 9;  // as a chosen icon would
    step(Button::Right);
    EXPECT_EQ(text(0).substr(17), qvtest::glyphs("]Revert"));
    step(Button::Enter);
    // The element opened with icons 1, 2, 0, so the 9 written above goes back to 1. Revert does
    // not close the page, and Exit does.
    EXPECT_EQ(Model.pagecfg2.elem[0].extra[0], 1);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TGLEDIT);
    EXPECT_EQ(highlighted(), 0);
    step(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

// Two-byte UTF-8 puts the upper bits after 0xC0 and the lower six after 0x80. Icon 64 is code
// point 0x340, which gives 0xCD 0x80, and icon 255 is 0x3FF, which gives 0xCF 0xBF.
TEST(ToggleIcons, AreCodePoint0x300PlusTheIconInUtf8) {
    struct Row {
        int icon;
        u8 first, second;
    } rows[] = {{0, 0xCC, 0x80}, {1, 0xCC, 0x81}, {63, 0xCC, 0xBF}, {64, 0xCD, 0x80}, {255, 0xCF, 0xBF}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.icon);
        // The icon number travels in the data pointer itself and is not an address to read from.
        const char* s = TGLICO_font_cb(nullptr, reinterpret_cast<const void*>(static_cast<intptr_t>(r.icon)));
        EXPECT_EQ(static_cast<u8>(s[0]), r.first);
        EXPECT_EQ(static_cast<u8>(s[1]), r.second);
        EXPECT_EQ(s[2], 0);
    }
}

}  // namespace

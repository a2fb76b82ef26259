// The reorder dialog: moves, copies, inserts and removes items of the
// caller's list, hands it back only on Save, and keeps it 0-terminated.
#include <string>
#include <vector>

#include "gui/golden.h"
#include "gui/open_page_fixture.h"

namespace {

using sim::Button;

std::vector<u8> returned;
int returns;
u8 list[NUM_DESTINATIONS + 1];

const char* name_cb(u8 item) {
    static char name[8];
    snprintf(name, sizeof name, "Item%d", item);
    return name;
}

void return_cb(u8* l) {
    returns++;
    returned.clear();
    for (int i = 0; l[i]; ++i) returned.push_back(l[i]);
}

class Reorder : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        returned.clear();
        returns = 0;
        memset(list, 0xee, sizeof list);
        open(PAGEID_MODELMNU);
    }
    static void show(u8 count, u8 selected, u8 max_allowed) {
        PAGE_ShowReorderList(list, count, selected, max_allowed, name_cb, return_cb);
        GUI_RefreshScreen();
    }
    // From the item selector (where the dialog starts) to a control: the
    // order is Up, Dn, item, Save, copy source, Copy To, +, -.
    static void press(int downs) {
        if (downs < 0) step(Button::Up, -downs);
        else step(Button::Down, downs);
        step(Button::Enter);
        if (downs < 0) step(Button::Down, -downs);
        else step(Button::Up, downs);
    }
    static constexpr int kUp = -2, kDn = -1, kSave = 1, kCopyTo = 3, kInsert = 4, kRemove = 5;
};

TEST_F(Reorder, SaveReturnsTheMovedListAndExitDropsIt) {
    show(4, 1, 0);
    ASSERT_EQ(PAGE_GetID(), PAGEID_REORDER);
    EXPECT_TRUE(qvtest::screen_shows("> 2 Item2"));
    press(kDn);   // 1 3 2 4
    step(Button::Left, 2);  // the first item
    press(kDn);   // 3 1 2 4
    press(kUp);   // back to the top: unchanged
    EXPECT_EQ(list[4], 0);
    press(kSave);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(returned, (std::vector<u8>{1, 3, 2, 4}));

    show(4, 0, 0);
    press(kDn);
    step(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    EXPECT_EQ(returns, 1);  // EXIT hands nothing back
}

TEST_F(Reorder, CopyToOverwritesTheSelectedItem) {
    show(3, 2, 0);
    step(Button::Down, 2);  // the copy source: item 1
    step(Button::Up, 2);
    press(kCopyTo);
    press(kSave);
    EXPECT_EQ(returned, (std::vector<u8>{1, 2, 1}));
}

TEST_F(Reorder, InsertStopsAtTheMostAllowedAndRemoveKeepsOne) {
    show(2, 0, 4);
    press(kInsert);  // after the selected: 1 New 2
    EXPECT_TRUE(qvtest::screen_shows("> 2 New"));
    qvtest::check_golden("page_reorder_insert");
    press(kInsert);
    press(kInsert);  // full at 4
    EXPECT_EQ(list[4], 0);
    press(kSave);
    EXPECT_EQ(returned, (std::vector<u8>{1, 3, 3, 2}));

    show(2, 1, 4);
    for (int i = 0; i < 3; ++i) press(kRemove);
    EXPECT_EQ(list[1], 0);
    press(kSave);
    EXPECT_EQ(returned, (std::vector<u8>{1}));
}

// All 26 channels: the terminating 0 has its own entry and the window
// follows the selected item past the tenth line.
TEST_F(Reorder, TwentySixItemsKeepTheirTerminatorAndScroll) {
    list[NUM_DESTINATIONS] = 0xee;
    show(NUM_DESTINATIONS, 0, 0);
    EXPECT_EQ(list[NUM_DESTINATIONS], 0);
    step(Button::Left);  // stays on the first item
    for (int i = 0; i < 12; ++i) press(kDn);
    EXPECT_TRUE(qvtest::screen_shows(">13 Item1"));
    qvtest::check_golden("page_reorder");
    press(kSave);
    ASSERT_EQ(returned.size(), static_cast<size_t>(NUM_DESTINATIONS));
    EXPECT_EQ(returned[12], 1);
    EXPECT_EQ(returned[0], 2);
}

}  // namespace

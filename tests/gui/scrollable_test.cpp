// Scrollable lists: the window built on demand, selection row by row and
// column by column with rows of differing widths, scrolling at both ends,
// and restored positions.
#include <utility>

#include "gui/gui_fixture.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

// The lines below the header. The widgets below belong to lines of the window, not to rows of the
// list, and are built anew for other rows as it scrolls.
constexpr int kRows = 11;
guiLabel_t name[kRows];
guiButton_t col0[kRows], col1[kRows];
guiScrollable_t list;
guiLabel_t header;
// These switches outlive a test, so SetUp puts both back to true.
bool rows_selectable;
bool empty_rows;

// Rows of two and one selectable buttons; with empty rows, every third row
// has none.
int selectable_in(int row) {
    if (!rows_selectable) return 0;
    // Row 0 has two buttons, row 1 one, row 2 none, and so on: row 19 has one, since 19 % 3 is 1.
    if (empty_rows) return row % 3 == 0 ? 2 : row % 3 == 1 ? 1 : 0;
    return row % 2 == 0 ? 2 : 1;
}

// The list's row number picks the text and the number of buttons; the window's line picks the
// storage. Mixing them up would run past the arrays from row 11 on.
int row_cb(int absrow, int relrow, int y, void*) {
    // Static, one buffer per line, so that each label's text outlives the call.
    static char text[kRows][8];
    snprintf(text[relrow], sizeof text[relrow], "row%d", absrow);
    GUI_CreateLabelBox(&name[relrow], 0, static_cast<u16>(y), 6, 1, &Display.font[0], nullptr, nullptr, text[relrow]);
    if (selectable_in(absrow) > 0)
        GUI_CreateButtonPlateText(&col0[relrow], 8, static_cast<u16>(y), 4, 1, &Display.font[0], nullptr, nullptr, "a");
    if (selectable_in(absrow) > 1)
        GUI_CreateButtonPlateText(&col1[relrow], 14, static_cast<u16>(y), 4, 1, &Display.font[0], nullptr, nullptr, "b");
    return 1;
}

class Scrollable : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        rows_selectable = true;
        empty_rows = true;
    }
    void make(int count) {
        GUI_CreateLabelBox(&header, 0, 0, 24, 1, &Display.font[0], nullptr, nullptr, "List");
        GUI_CreateScrollable(&list, 0, 1, 24, 11, 1, static_cast<u8>(count), row_cb, nullptr, nullptr, nullptr);
    }
    // The absolute row and column of a child widget.
    static std::pair<int, int> where(guiObject_t* obj) {
        for (int r = 0; r < kRows; ++r) {
            if (obj == &col0[r].header) return {list.cur_row + r, 0};
            if (obj == &col1[r].header) return {list.cur_row + r, 1};
        }
        return {-1, -1};
    }
    static bool bar_hidden() { return list.scrollbar.header.flags & OBJ_HIDDEN; }
};

TEST_F(Scrollable, ShortListsBuildEveryRowAndLongOnesAWindow) {
    make(5);
    EXPECT_EQ(list.visible_rows, 5);
    EXPECT_TRUE(bar_hidden());
    // The second list uses the same static widgets, so the first one's must be taken off the
    // screen before.
    GUI_RemoveAllObjects();
    make(20);
    EXPECT_EQ(list.visible_rows, 11);
    EXPECT_FALSE(bar_hidden());
    EXPECT_EQ(line(11).substr(0, 5), "row10");
}

TEST_F(Scrollable, DownVisitsEveryColumnOfEveryRowScrollingByTheLeastAndWraps) {
    empty_rows = false;
    make(20);
    std::vector<std::pair<int, int>> want;
    // Even rows have two buttons and odd rows one, so 20 rows give 30 stops, and the wrap is the
    // 31st.
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < selectable_in(r); ++c) want.push_back({r, c});
    want.push_back({0, 0});  // the wrap brings the window back to the top
    guiObject_t* obj = nullptr;
    for (const auto& w : want) {
        // Null asks for the first widget. Later calls scroll the window themselves when the next
        // row lies below it.
        obj = GUI_GetNextSelectable(obj);
        ASSERT_NE(obj, nullptr);
        GUI_SetSelected(obj);
        EXPECT_EQ(where(obj), w);
        // Rows 0 to 10 fit without scrolling. Row 11 needs row 1 at the top, and row 19 needs row
        // 9.
        const int first = w.first > 10 ? w.first - 10 : 0;
        EXPECT_EQ(list.cur_row, first) << "row " << w.first;
    }
    EXPECT_TRUE(line(1).find("]a") != std::string::npos) << qvtest::screen_text();
}

TEST_F(Scrollable, UpAtTheTopOfTheWindowScrollsToTheRowAbove) {
    make(20);
    // A position holds the top row in the high byte and, in the low byte, the index of the widget
    // counted from the top of the window.
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list, 7 << 8));
    EXPECT_EQ(list.cur_row, 7);
    EXPECT_EQ(where(GUI_GetSelected()), std::make_pair(7, 0));
    tap(Button::Up);
    EXPECT_EQ(where(GUI_GetSelected()), std::make_pair(6, 1)) << "the previous row's last widget";
    EXPECT_EQ(list.cur_row, 6);
    // Row 3 at the top puts row 2, which has no buttons, just above the window.
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&list, 3 << 8));
    EXPECT_EQ(GUI_ScrollableGetPrevSelectable(&list, GUI_GetSelected()), nullptr)
        << "row 2 above the window has nothing to select";
    EXPECT_EQ(list.cur_row, 2) << "but it is shown";
}

TEST_F(Scrollable, UpWithinARowStepsBackAColumnAndOverAnEmptyRowStaysInTheRow) {
    make(20);
    GUI_SetSelected(GUI_ShowScrollableRowCol(&list, 3, 1));
    EXPECT_EQ(where(GUI_GetSelected()), std::make_pair(3, 1));
    tap(Button::Up);
    EXPECT_EQ(where(GUI_GetSelected()), std::make_pair(3, 0));
    tap(Button::Up);
    EXPECT_EQ(where(GUI_GetSelected()), std::make_pair(3, 0)) << "row 2 is in the window but empty";
}

// Entering from below, and a column of -1, both mean the row before's last widget.
TEST_F(Scrollable, ColumnMinusOneIsTheLastWidgetOfTheRowBefore) {
    make(20);
    // Row 3 has two buttons, so its last is column 1.
    EXPECT_EQ(where(GUI_ShowScrollableRowCol(&list, 4, -1)), std::make_pair(3, 1));
    EXPECT_EQ(where(GUI_GetPrevSelectable(nullptr)), std::make_pair(19, 0)) << "from below: the list's end";
    // The last window of 20 rows shows 9 to 19.
    EXPECT_EQ(list.cur_row, 9);
    EXPECT_EQ(line(11).substr(0, 5), "row19");
    EXPECT_EQ(GUI_ShowScrollableRowCol(&list, 0, -1), nullptr) << "no row before the first";
}

TEST_F(Scrollable, ARestoredPositionIsClampedToWhatTheListHasNow) {
    make(5);
    // Row 15 is cut to the last row, 4. That row is then alone in the window with one button, so
    // index 1 falls back to column 0.
    guiObject_t* const obj = GUI_ShowScrollableRowOffset(&list, 15 << 8 | 1);
    EXPECT_EQ(list.cur_row, 4);
    EXPECT_EQ(where(obj), std::make_pair(4, 0)) << "the page does not reopen empty";
    // Rows 0 to 4 have 2, 1, 0, 2 and 1 buttons, six in all. Index 9 is past them and gives the
    // last, in row 4.
    EXPECT_EQ(where(GUI_ShowScrollableRowOffset(&list, 0 << 8 | 9)), std::make_pair(4, 0))
        << "an index past the window's widgets gives the last one";
    // The way back: row 0 is at the top, and its second button has index 1.
    EXPECT_EQ(GUI_ScrollableGetObjRowOffset(&list, &col1[0].header), 0 << 8 | 1);
}

TEST_F(Scrollable, AnEmptyListStartsAtRowZeroAndIsTheSelection) {
    make(0);
    EXPECT_EQ(list.cur_row, 0);
    EXPECT_EQ(list.visible_rows, 0);
    EXPECT_TRUE(bar_hidden());
    // With no row to select, the list's own header takes the selection.
    EXPECT_EQ(GUI_GetSelected(), &list.header);
    EXPECT_EQ(GUI_ShowScrollableRowOffset(&list, 3 << 8), nullptr);
    EXPECT_EQ(list.cur_row, 0);
}

TEST_F(Scrollable, KeysOnAnEmptyListRedrawNothing) {
    make(0);
    GUI_RefreshScreen();
    for (Button b : {Button::Down, Button::Up}) {
        tap(b);
        // Read before any refresh, so it shows what the key alone asked for.
        EXPECT_EQ(FullRedraw, REDRAW_ONLY_DIRTY) << "the screen would be cleared and drawn again";
    }
    EXPECT_EQ(line(0).substr(0, 4), "List");
}

TEST_F(Scrollable, AListWithoutSelectableRowsScrollsOneRowAKey) {
    rows_selectable = false;
    make(20);
    EXPECT_EQ(GUI_GetSelected(), &list.header);
    // With nothing to select in the rows, the list itself stays selected and each key moves the
    // window by one row.
    tap(Button::Down);
    tap(Button::Down);
    EXPECT_EQ(list.cur_row, 2);
    EXPECT_EQ(GUI_GetSelected(), &list.header);
    tap(Button::Up);
    EXPECT_EQ(list.cur_row, 1);
    EXPECT_EQ(line(1).substr(0, 4), "row1");
}

}  // namespace

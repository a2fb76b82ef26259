// The data-log page: the rows it lists and the selection it edits, which
// stays as it is while logging is switched on.
#include "datalog.h"
#include "gui/open_page_fixture.h"
#include "telemetry.h"

namespace {

using sim::Button;

// Checks the data-log page through its list's item count and through the selection bitmap in the
// model. The bitmap holds one bit per item, so item 10 is bit 2 of byte 1. Each case clears it and
// sets the enable source before the page opens, then presses the same keys, so only the logging
// state can make the results differ.
class DatalogPage : public qvtest::OpenPage {
  protected:
    static bool item_on(unsigned item) { return Model.datalog.source[item / 8] & (1u << (item % 8)); }
};

TEST_F(DatalogPage, ListsEveryItemAfterTheFourSettings) {
    open(PAGEID_DATALOG);
    EXPECT_TRUE(qvtest::screen_shows("bytes left"));
    EXPECT_EQ(gui_objs.u.datalog.scrollable.item_count, TELEMETRY_GetNumTelemSrc() + 71);
    EXPECT_TRUE(qvtest::screen_shows("Enable"));
    EXPECT_TRUE(qvtest::screen_shows("Reset"));
    EXPECT_TRUE(qvtest::screen_shows("Rate"));
}

TEST_F(DatalogPage, SelectAllAndItemTogglesAreRefusedWhileLogging) {
    struct Case {
        const char* name;
        u8 enable;
        bool changes;
    } cases[] = {{"logging off", 0, true}, {"logging on", SRC_INVERT | INP_HOLD0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memset(Model.datalog.source, 0, sizeof Model.datalog.source);
        Model.datalog.enable = c.enable;
        // Makes sure the enable source really reads as off or on, since the expected result rests
        // on it.
        ASSERT_EQ(MIXER_SourceAsBoolean(c.enable) != 0, !c.changes);
        open(PAGEID_DATALOG);
        // Rows 0 to 3 are the settings, so row 4 is the first item; it is scrolled into view
        // before it is selected.
        GUI_SetSelected(GUI_ShowScrollableRowCol(&gui_objs.u.datalog.scrollable, 4, 0));
        step(Button::Enter);  // the first timer's button
        EXPECT_EQ(item_on(DLOG_TIMERS), c.changes);
        GUI_SetSelected(GUI_ShowScrollableRowCol(&gui_objs.u.datalog.scrollable, 3, 0));
        step(Button::Right);
        step(Button::Enter);
        // Byte 12 stands for items 96 to 103 and is 0xFF only when all eight are selected.
        EXPECT_EQ(Model.datalog.source[12] == 0xFF, c.changes);
        PAGE_Pop();
    }
}

}  // namespace

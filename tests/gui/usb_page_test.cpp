// The USB page: the export runs inside the ENTER release until ENTER is
// pressed again, then the model is read afresh.
#include <functional>

#include "gui/open_page_fixture.h"

namespace {

using sim::Button;

class UsbPage : public qvtest::OpenPage {
  protected:
    static void at(u32 ms, std::function<void()> fn) { mcu().sched.at(now() + sim::ms(ms), std::move(fn)); }
};

TEST_F(UsbPage, EnterExportsTheDriveUntilEnterAgainThenRereadsTheModel) {
    open(PAGEID_USB);
    EXPECT_EQ(text(0), "USB");
    EXPECT_EQ(text(3), "Press ENT to turn");
    EXPECT_EQ(text(4), qvtest::glyphs("USB drive On"));
    strcpy(Model.name, "Edited");
    bool exported_shown = false;
    at(600, [&] { exported_shown = qvtest::screen_shows("USB drive Off"); });
    at(800, [] { board().press(Button::Enter); });
    at(900, [] { board().release(Button::Enter); });
    tap(Button::Enter);  // its release starts the export; returns when it ends
    EXPECT_TRUE(exported_shown);
    GUI_RefreshScreen();
    EXPECT_EQ(text(4), qvtest::glyphs("USB drive On"));
    EXPECT_STRNE(Model.name, "Edited");
    EXPECT_EQ(PAGE_GetID(), PAGEID_USB);
}

}  // namespace

// The about page names the firmware's version.
#include "gui/open_page_fixture.h"

namespace {

using AboutPage = qvtest::OpenPage;

TEST_F(AboutPage, ShowsTheVersion) {
    open(PAGEID_ABOUT);
    EXPECT_EQ(text(0), qvtest::glyphs("About Quorvanel"));
    EXPECT_EQ(text(4), qvtest::glyphs("Quorvanel FW version:"));
    EXPECT_EQ(text(5).substr(0, 7), "tazuf7-");
}

}  // namespace

// The about page names the firmware's version.
#include "gui/open_page_fixture.h"
#include "version.h"

namespace {

using AboutPage = qvtest::OpenPage;

TEST_F(AboutPage, ShowsTheVersion) {
    open(PAGEID_ABOUT);
    EXPECT_EQ(text(0), qvtest::glyphs("About Quorvanel"));
    EXPECT_EQ(text(4), qvtest::glyphs("Quorvanel FW version:"));
    const std::string version = qvtest::glyphs(QuorvanelVersion);  // whole, on as many lines as it needs
    EXPECT_EQ((line(5) + line(6) + line(7)).substr(0, version.size()), version);
}

}  // namespace

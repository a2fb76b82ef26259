// The load page's lists: models counted up to the first missing file and at
// most 255, a name from a "template" key, " (unsaved)" on the current model.
#include "gui/page_volume.h"

namespace {

using LoadPage = qvtest::PageVolume;

// Counts what the load page lists for models and layouts, and checks the names it shows and the
// icon path it stores. Files are put on the default volume before the page opens, and `entries`
// reads the count from the page's own list object, so it is valid only while that page is open.
int entries() { return gui_objs.u.loadsave.scrollable.item_count; }

TEST_F(LoadPage, ModelsAreCountedUpToTheFirstMissingFile) {
    // The volume already has models 1 to 10, so number 11 is the gap.
    put("models/model12.ini", "name=Beyond the gap\n");
    open(PAGEID_LOADSAVE, LOAD_MODEL);
    EXPECT_EQ(entries(), 10);
}

TEST_F(LoadPage, TwoHundredAndFiftyFiveModelsAndTheLayoutsFitTheList) {
    // Makes 256 models in all, one more than the list takes.
    for (int n = 11; n <= 256; ++n) ASSERT_TRUE(volume_.put("models/model" + std::to_string(n) + ".ini", "name=M\n"));
    volume_.fit_now();
    // The files went in behind the mounted file system, so it is started again.
    ASSERT_EQ(FS_Init(), 1);
    open(PAGEID_LOADSAVE, LOAD_MODEL);
    EXPECT_EQ(entries(), 255);
    PAGE_Pop();
    open(PAGEID_LOADSAVE, LOAD_LAYOUT);
    EXPECT_EQ(entries(), 255);
    EXPECT_TRUE(qvtest::screen_shows("1: NONE"));
}

TEST_F(LoadPage, ATemplateKeyNamesTheModelAndAnEditMarksTheCurrentOne) {
    put("models/model2.ini", "template=Glider base\nname=ignored\n");
    Model.trims[0].value[0] = 5;
    open(PAGEID_LOADSAVE, LOAD_MODEL);
    EXPECT_TRUE(qvtest::screen_shows("1: Plane PPM (unsaved)"));
    EXPECT_TRUE(qvtest::screen_shows("2: Glider base"));
}

TEST_F(LoadPage, TheIconListStartsOnTheModelsIconAndEnterStoresItsPath) {
    // The case differs from the file's name, so the icon is found only if case is ignored; ENTER
    // then stores the listed spelling.
    strcpy(Model.icon, "modelico/multi.bmp");
    open(PAGEID_LOADSAVE, LOAD_ICON);
    tap(sim::Button::Enter);
    EXPECT_STREQ(Model.icon, "modelico/MULTI.BMP");
}

}  // namespace

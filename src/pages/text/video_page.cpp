// The video receiver: the source that enables it, its channel, contrast
// and brightness, each applied at once.
#include "config/model.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "screen/text/lcd.h"

namespace {
// Edits the model's video settings in four rows: the first picks the enabling source through the
// ROW_Source helpers, the others step a number described in kNumbers and name the VIDEO function
// that applies it. PAGE_VideoSetupInit creates the list, and row_cb joins the two tables.
const char* enable_cb(guiObject_t*, int dir, void*) { return ROW_Source(&Model.videosrc, dir); }
void enable_press(guiObject_t* obj, void*) { ROW_SourceInvert(obj, &Model.videosrc); }
const char* enable_input(guiObject_t* obj, int src, int, void*) {
    ROW_SourcePick(obj, &Model.videosrc, src);
    return nullptr;
}

// Entry n belongs to row n + 1 of kRows. The ROW_U8 or ROW_S8 tag must match the field, as -10
// needs a signed one.
const RowNumber kNumbers[] = {
    {&Model.videoch, 0, 7, 1, 1, ROW_U8, VIDEO_SetChannel},
    {&Model.video_contrast, -10, 10, 1, 1, ROW_S8, VIDEO_Contrast},
    {&Model.video_brightness, -10, 10, 1, 1, ROW_S8, VIDEO_Brightness},
};

const RowDesc kRows[] = {
    {"Video Enable", enable_cb, enable_press, enable_input},
    {"Video Channel", ROW_NumberValue, nullptr, nullptr},
    {"Contrast", ROW_NumberValue, nullptr, nullptr},
    {"Brightness", ROW_NumberValue, nullptr, nullptr},
};

int row_cb(int absrow, int relrow, int y, void*) {
    rows_obj& o = gui_objs.u.rows;
    // Row 0 has no number, and the test keeps the index from becoming -1.
    ROW_Build(kRows[absrow], &o.label[relrow], &o.value[relrow], y, absrow ? ROW_NumberData(kNumbers[absrow - 1]) : nullptr);
    return 1;
}
}  // namespace

void PAGE_VideoSetupInit(int) {
    PAGE_SetModal(0);
    PAGE_ShowHeader("Video");
    ROW_CreateList(&gui_objs.u.rows.scrollable, 4, row_cb);
}

// The video receiver: the source that enables it, its channel, contrast
// and brightness, each applied at once.
#include "config/model.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "screen/text/lcd.h"

namespace {
const char* enable_cb(guiObject_t*, int dir, void*) { return ROW_Source(&Model.videosrc, dir); }
void enable_press(guiObject_t* obj, void*) { ROW_SourceInvert(obj, &Model.videosrc); }
const char* enable_input(guiObject_t* obj, int src, int, void*) {
    ROW_SourcePick(obj, &Model.videosrc, src);
    return nullptr;
}

const char* channel_cb(guiObject_t*, int dir, void*) {
    u8 changed;
    Model.videoch = static_cast<u8>(ROW_Step(Model.videoch, 0, 7, dir, &changed));
    if (changed) VIDEO_SetChannel(Model.videoch);
    return ROW_Number(Model.videoch);
}

const char* contrast_cb(guiObject_t*, int dir, void*) {
    u8 changed;
    Model.video_contrast = static_cast<s8>(ROW_Step(Model.video_contrast, -10, 10, dir, &changed));
    if (changed) VIDEO_Contrast(Model.video_contrast);
    return ROW_Number(Model.video_contrast);
}

const char* brightness_cb(guiObject_t*, int dir, void*) {
    u8 changed;
    Model.video_brightness = static_cast<s8>(ROW_Step(Model.video_brightness, -10, 10, dir, &changed));
    if (changed) VIDEO_Brightness(Model.video_brightness);
    return ROW_Number(Model.video_brightness);
}

const RowDesc kRows[] = {
    {"Video Enable", enable_cb, enable_press, enable_input},
    {"Video Channel", channel_cb, nullptr, nullptr},
    {"Contrast", contrast_cb, nullptr, nullptr},
    {"Brightness", brightness_cb, nullptr, nullptr},
};

int row_cb(int absrow, int relrow, int y, void*) {
    rows_obj& o = gui_objs.u.rows;
    ROW_Build(kRows[absrow], &o.label[relrow], &o.value[relrow], y, nullptr);
    return 1;
}
}  // namespace

void PAGE_VideoSetupInit(int) {
    PAGE_SetModal(0);
    PAGE_ShowHeader("Video");
    ROW_CreateList(&gui_objs.u.rows.scrollable, 4, row_cb);
}

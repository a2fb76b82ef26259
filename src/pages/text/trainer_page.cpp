// The trainer input: pulse widths, the switch or channel count, and where
// each of the eight trainer channels goes.
#include "config/model.h"
#include "inputs.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
// Lists the settings of the current trainer mode and edits Model through the row callbacks. The
// first three rows take their limits from kNumbers, except that the third is the trainer switch
// unless the mode is PPM_IN_SOURCE, where it is the channel count. In the other modes the mapping
// rows follow, and they get their row number as data.
constexpr int kMapRow = 3;  // PPM1 .. PPM8 from here (modes 1 and 2)
int row_of(const void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

const char* switch_cb(guiObject_t*, int dir, void*) { return ROW_Source(&Model.train_sw, dir); }
void switch_press(guiObject_t* obj, void*) { ROW_SourceInvert(obj, &Model.train_sw); }
const char* switch_input(guiObject_t* obj, int src, int, void*) {
    ROW_SourcePick(obj, &Model.train_sw, src);
    return nullptr;
}

// Mode 1: an output channel or none; mode 2: a source.
const char* map_cb(guiObject_t*, int dir, void* data) {
    s8& map = Model.ppm_map[row_of(data) - kMapRow];
    if (Model.ppmin_mode == PPM_IN_TRAIN2) {
        // The map stores none as -1 while a source uses 0, so the value is converted on the way in
        // and back again afterwards.
        u8 src = static_cast<u8>(map < 0 ? 0 : map);
        const char* text = ROW_Source(&src, dir);
        map = static_cast<s8>(src ? src : -1);
        return text;
    }
    const int last = Model.num_channels - 1;
    // A channel the model no longer has counts as none, and the result is written back: with 8
    // channels, a stored 9 is above last, 7, and becomes -1.
    const int shown = map > last ? -1 : map;
    map = static_cast<s8>(ROW_Step(shown, -1, last, dir, nullptr));
    if (map < 0) return "None";
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d", "Ch", map + 1);
    return tempstring;
}

const char* map_name(guiObject_t*, const void* data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "PPM%d", row_of(data) - kMapRow + 1);
    return tempstring;
}

// Indexed by row number, so the order must match the rows; the third entry serves kCountRow.
const RowNumber kNumbers[] = {
    {&Model.ppmin_centerpw, 1000, 1800, 10, 50, ROW_U16, nullptr},
    {&Model.ppmin_deltapw, 100, 700, 10, 50, ROW_U16, nullptr},
    {&Model.num_ppmin_channels, 1, MAX_PPM_IN_CHANNELS, 1, 1, ROW_U8, nullptr},
};

const RowDesc kRows[] = {
    {"Center PW", ROW_NumberValue, nullptr, nullptr},
    {"Delta PW", ROW_NumberValue, nullptr, nullptr},
    {"Trainer Sw", switch_cb, switch_press, switch_input},
};
const RowDesc kCountRow = {"Num Channels", ROW_NumberValue, nullptr, nullptr};
const RowDesc kMapRowDesc = {nullptr, map_cb, nullptr, nullptr, map_name};

int row_cb(int absrow, int relrow, int y, void*) {
    rows_obj& o = gui_objs.u.rows;
    void* const data = reinterpret_cast<void*>(static_cast<intptr_t>(absrow));
    if (absrow < kMapRow) {
        const bool extend = Model.ppmin_mode == PPM_IN_SOURCE && absrow == 2;
        // The switch row is handed number data as well, but its callbacks ignore their data
        // argument.
        ROW_Build(extend ? kCountRow : kRows[absrow], &o.label[relrow], &o.value[relrow], y,
                  ROW_NumberData(kNumbers[absrow]));
        return 1;
    }
    ROW_Build(kMapRowDesc, &o.label[relrow], &o.value[relrow], y, data);
    return 1;
}
}  // namespace

void PAGE_TrainConfigInit(int) {
    static const char* const kHeaders[] = {"Trainer Cfg (Channel)", "Trainer Cfg (Stick)", "PPMIn Cfg (Extend)"};
    // A mode outside the three falls back to 1, which keeps mode - 1 within kHeaders.
    const int mode = Model.ppmin_mode >= PPM_IN_TRAIN1 && Model.ppmin_mode <= PPM_IN_SOURCE ? Model.ppmin_mode : 1;
    PAGE_SetModal(0);
    PAGE_ShowHeader(kHeaders[mode - 1]);
    const u8 rows = mode == PPM_IN_SOURCE ? 3 : kMapRow + MAX_PPM_IN_CHANNELS;
    ROW_CreateList(&gui_objs.u.rows.scrollable, rows, row_cb);
}

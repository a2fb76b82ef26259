// The model type's page: for a helicopter the swash type, the inversion of
// each swash input and the three mix amounts; other types have no rows.
#include "config/model.h"
#include "config/model_names.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
// Each row is built from its entry in kRows plus a data pointer chosen by row_cb, and the
// callbacks work out from that data what to change in Model. Row numbers tie the tables together:
// 0 is the swash type, 1 to 3 are the inversions and 4 to 6 the mixes. Reordering kRows alone
// would make a label edit another row's value.
constexpr int kHeliRows = 7;
int row_of(const void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

const char* swash_cb(guiObject_t*, int dir, void*) {
    // ROW_Choice steps a u8, so the enum goes through a copy that is written back on each call.
    u8 type = Model.swash_type, changed;
    const char* text = ROW_Choice(&type, dir, SWASH_NAMES, SWASH_TYPE_LAST, &changed);
    Model.swash_type = static_cast<SwashType>(type);
    return text;
}

// Rows 1 to 3: bits 0 (elevator), 1 (aileron), 2 (collective).
const char* invert_cb(guiObject_t*, int dir, void* data) {
    static const char* const kTexts[] = {"Normal", "Inverted"};
    // Row 1 gives 1, row 2 gives 2 and row 3 gives 4.
    const u8 bit = static_cast<u8>(1 << (row_of(data) - 1));
    u8 on = (Model.swash_invert & bit) ? 1 : 0, changed;
    const char* text = ROW_Choice(&on, dir, kTexts, 2, &changed);
    // The other inputs keep their bits: with swash_invert at 5, setting row 1 to Normal leaves 4.
    Model.swash_invert = static_cast<u8>(on ? Model.swash_invert | bit : Model.swash_invert & ~bit);
    return text;
}

void invert_press(guiObject_t* obj, void* data) {
    Model.swash_invert ^= static_cast<u8>(1 << (row_of(data) - 1));
    // invert_press changes only the bit; the redraw lets the row show the new text.
    _GUI_Redraw(obj);
}

// Rows 4 to 6: elevator, aileron, collective, stored as aileron, elevator, collective.
const RowNumber kMixes[] = {
    {&Model.swashmix[1], 0, 100, 1, 5, ROW_U8, nullptr},
    {&Model.swashmix[0], 0, 100, 1, 5, ROW_U8, nullptr},
    {&Model.swashmix[2], 0, 100, 1, 5, ROW_U8, nullptr},
};

const RowDesc kRows[kHeliRows] = {
    {"SwashType", swash_cb, nullptr, nullptr}, {"ELE Inv", invert_cb, invert_press, nullptr},
    {"AIL Inv", invert_cb, invert_press, nullptr}, {"COL Inv", invert_cb, invert_press, nullptr},
    {"ELE Mix", ROW_NumberValue, nullptr, nullptr}, {"AIL Mix", ROW_NumberValue, nullptr, nullptr},
    {"COL Mix", ROW_NumberValue, nullptr, nullptr},
};

int row_cb(int absrow, int relrow, int y, void*) {
    rows_obj& o = gui_objs.u.rows;
    // Rows up to 3 pass their own number, later ones a number descriptor. Row 4 takes kMixes[0],
    // which edits swashmix[1].
    void* const data = absrow < 4 ? reinterpret_cast<void*>(static_cast<intptr_t>(absrow))
                                  : ROW_NumberData(kMixes[absrow - 4]);
    ROW_Build(kRows[absrow], &o.label[relrow], &o.value[relrow], y, data);
    return 1;
}
}  // namespace

void PAGE_ModelConfigInit(int) {
    static const char* const kHeaders[] = {"Helicopter", "Airplane", "Multirotor"};
    PAGE_SetModal(0);
    PAGE_ShowHeader(kHeaders[Model.type < 3 ? Model.type : 0]);
    // Returning here leaves the page with its header alone.
    if (Model.type != MODELTYPE_HELI) return;
    ROW_CreateList(&gui_objs.u.rows.scrollable, kHeliRows, row_cb);
}

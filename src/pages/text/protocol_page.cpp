// The protocol's options: a row per entry of the loaded module's option
// table, a number within its range or one of its texts; every change goes
// to the protocol at once.
#include "config/ini.h"
#include "config/model.h"
#include "config/model_names.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "protocol/protocol.h"

namespace {
// Edits the options of the current protocol in Model.proto_opts, where an option's index is its
// place in the module's table. The init counts the entries and creates the list, row_cb builds a
// row whose data is that index, and option_cb looks the entry up again to step and show the value.
// The selected row is kept here, outside the page's widgets, so it survives leaving the page.
u16 position;

// Null when there is no table or idx lies past its end; the init counts rows by that.
const char** option_at(int idx) {
    const char** opt = PROTOCOL_GetOptions();
    while (opt && *opt && idx--) opt = option_next(opt);
    return opt && *opt ? opt : nullptr;
}

// Counts the entries after the name, up to the terminating null.
int text_count(const char** opt) {
    int count = 0;
    while (opt[count + 1]) ++count;
    return count;
}

// The small and the fast step of a numeric option.
void option_steps(const char** opt, u32* small, u32* fast) {
    // A third entry holds the steps. Below 65536 it serves as both; above, the low half is the
    // small step and the high half the fast one: 655361 is 10 * 65536 + 1, so small 1 and fast 10.
    const s64 steps = text_count(opt) == 3 ? ini_atoi(opt[3]) : 1;
    if (steps < 65536) {
        *small = *fast = static_cast<u32>(steps > 0 ? steps : 1);
        return;
    }
    *small = (steps & 0xffff) ? static_cast<u32>(steps & 0xffff) : 1;
    *fast = static_cast<u32>(steps >> 16);
}

const char* option_cb(guiObject_t*, int dir, void* data) {
    const int idx = static_cast<int>(reinterpret_cast<intptr_t>(data));
    const char** opt = option_at(idx);
    if (!opt) return "";
    s16& value = Model.proto_opts[idx];
    u8 changed = 0;
    if (option_is_numeric(opt)) {
        u32 small, fast;
        option_steps(opt, &small, &fast);
        // The table may list the two limits in either order.
        const s32 a = static_cast<s32>(ini_atoi(opt[1])), b = static_cast<s32>(ini_atoi(opt[2]));
        value = static_cast<s16>(GUI_TextSelectHelper(value, a < b ? a : b, a < b ? b : a, static_cast<s8>(dir), small,
                                                      fast, &changed));
    } else {
        value = static_cast<s16>(ROW_Step(value, 0, text_count(opt) - 1, dir, &changed));
    }
    if (changed) PROTOCOL_SetOptions();
    // A stored index outside the texts shows the first one.
    return option_is_numeric(opt) ? ROW_Number(value) : opt[1 + (value >= 0 && value < text_count(opt) ? value : 0)];
}

int row_cb(int absrow, int relrow, int y, void*) {
    rows_obj& o = gui_objs.u.rows;
    const RowDesc desc = {option_at(absrow)[0], option_cb, nullptr};
    ROW_Build(desc, &o.label[relrow], &o.value[relrow], y, reinterpret_cast<void*>(static_cast<intptr_t>(absrow)));
    return 1;
}
}  // namespace

void PAGE_ModelProtoInit(int) {
    PAGE_SetModal(0);
    PAGE_ShowHeader(PROTOCOL_GetName(Model.protocol));
    int count = 0;
    while (count < NUM_PROTO_OPTS && option_at(count)) ++count;
    ROW_CreateList(&gui_objs.u.rows.scrollable, count, row_cb, nullptr, nullptr, &position);
}

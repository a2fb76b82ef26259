// The three menus: a numbered list of the pages filed under the menu for the
// model's mixer mode; ENTER pushes the page, so EXIT comes back here.
#include "config/model.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
// One remembered position per menu.
u16 menu_positions[3];

// An entry holds its menu in the high four bits, and every bit of mixer_mode must be set in it.
// For menu 0x20 and mode 2, entry 0x23 is listed, 0x21 is not, and 0x13 belongs to another menu.
bool listed(int id, unsigned menu_id) {
    const u8 entry = menus[id];
    return (entry & 0xF0) == menu_id && (entry & Model.mixer_mode) == Model.mixer_mode;
}

int nth_page(unsigned menu_id, int n) {
    for (int id = 0; id < PAGEID_LAST; ++id)
        if (listed(id, menu_id) && n-- == 0) return id;
    return PAGEID_MAIN;
}

const char* number_text(guiObject_t*, const void* data) {
    // The data is the number itself, already counted from 1 by row_cb.
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d.", static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return tempstring;
}

const char* name_text(guiObject_t*, const void* data) {
    return PAGE_GetName(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

void open_entry(guiObject_t*, s8 press_type, const void* data) {
    if (press_type == -1) PAGE_PushByID(static_cast<PageID>(reinterpret_cast<intptr_t>(data)), 0);
}

int row_cb(int absrow, int relrow, int y, void*) {
    menu_obj& m = gui_objs.u.menu;
    // The name label carries the page id, so name_text and open_entry need no second search.
    const intptr_t id = nth_page(pagemem.u.menu_page.menu_id, absrow);
    GUI_CreateLabelBox(&m.idx[relrow], 0, static_cast<u16>(y), 2, 1, &Display.font[LABEL_STYLE_LABEL], number_text,
                       nullptr, reinterpret_cast<const void*>(static_cast<intptr_t>(absrow + 1)));
    GUI_CreateLabelBox(&m.name[relrow], 2, static_cast<u16>(y), 22, 1, &Display.font[LABEL_STYLE_MENU], name_text,
                       open_entry, reinterpret_cast<const void*>(id));
    return 1;
}

void menu_init(unsigned menu_id) {
    // Must be set before the list is created, because row_cb reads it.
    pagemem.u.menu_page.menu_id = menu_id;
    PAGE_SetModal(0);
    PAGE_ShowHeader(pages[PAGE_GetID()].pageName);
    int count = 0;
    // Counts with the same test as nth_page, so each row finds a page.
    for (int id = 0; id < PAGEID_LAST; ++id) count += listed(id, menu_id);
    guiScrollable_t* const list = &gui_objs.u.menu.scrollable;
    // Menu ids 0x10, 0x20 and 0x30 give slots 0, 1 and 2; an id outside these would miss the
    // array.
    ROW_CreateList(list, count, row_cb, nullptr, nullptr, &menu_positions[(menu_id >> 4) - 1]);
}
}  // namespace

void PAGE_MenuInit(int) { menu_init(MENUID_MAIN); }
void PAGE_ModelMenuInit(int) { menu_init(MENUID_MODEL); }
void PAGE_TxMenuInit(int) { menu_init(MENUID_TX); }

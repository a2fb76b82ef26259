// The language list: English and each language/lang* file by its first
// line; ENTER on a row chooses that language and returns.
#include "config/language.h"
#include "config/tx.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
u8 row_of(const void* data) { return static_cast<u8>(reinterpret_cast<uintptr_t>(data)); }

const char* name_cb(guiObject_t*, const void* data) {
    return CONFIG_GetLangName(row_of(data), tempstring, TEMPSTRING_SIZE) ? tempstring : "Unknown";
}

void choose_cb(guiObject_t*, s8 press_type, const void* data) {
    if (press_type != -1) return;
    Transmitter.language = row_of(data);
    CONFIG_ReadLang(Transmitter.language);
    PAGE_Pop();
}

int row_cb(int absrow, int relrow, int y, void*) {
    GUI_CreateLabelBox(&gui_objs.u.lang.name[relrow], 0, static_cast<u16>(y), 24, 1,
                       &Display.font[LABEL_STYLE_LISTBOX], name_cb, choose_cb,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(absrow)));
    return 1;
}
}  // namespace

void PAGE_LanguageInit(int) {
    PAGE_ShowHeader("Press ENT to change");
    guiScrollable_t* const list = &gui_objs.u.lang.scrollable;
    ROW_CreateList(list, CONFIG_CountLangs(), row_cb);
    // By its row, so a language past the first screen is scrolled to.
    GUI_SetSelected(GUI_ShowScrollableRowCol(list, Transmitter.language, 0));
}

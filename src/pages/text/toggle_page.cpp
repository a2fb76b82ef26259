// The toggle-icon page of a main page element: which icon each position of
// the element's switch shows. UP and DOWN move the highlight (the page is
// rebuilt each time), "Revert" restores the icons the page opened with.
#include "config/model.h"
#include "inputs.h"
#include "pages/text/main_boxes.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "screen/text/lcd.h"

namespace {
constexpr int kIconBase = 0x300;  // icon n is the chip glyph of code point 0x300 + n
constexpr int kIconsPerRow = 7;
constexpr const char* kPositions[NUM_TOGGLE_POSITIONS] = {"0:", "1:", "2:"};
constexpr const char* kToggleFiles[] = {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp",
                                        "media/toggle3.bmp"};

toggle_select_page& state(void) { return pagemem.u.toggle_select_page; }
elem& element(void) { return Model.pagecfg2.elem[state().elem]; }

// One icon per 8 pixels of width of the icon images; this display reports
// no image sizes, so there are none to offer.
int get_toggle_icon_count(void) {
    static u8 count;
    if (count) return count;
    u8 sum = 0;
    for (const char* file : kToggleFiles) {
        u16 w = 0, h = 0;
        LCD_ImageDimensions(file, &w, &h);
        sum = static_cast<u8>(sum + w / 8);
    }
    count = sum;
    return count;
}

int positions(void) {
    const int n = INPUT_NumSwitchPos(element().src & SRC_INDEX_MASK);
    return n < 2 ? 2 : n > NUM_TOGGLE_POSITIONS ? NUM_TOGGLE_POSITIONS : n;
}

const void* icon_data(int icon) { return reinterpret_cast<const void*>(static_cast<intptr_t>(icon)); }

void revert_cb(guiObject_t*, const void*) {
    for (int i = 0; i < NUM_TOGGLE_POSITIONS; ++i) element().extra[i] = state().tglicons[i];
    PAGE_ChangeByID(PAGEID_TGLEDIT, static_cast<s8>(state().elem));
}

void show_page(int highlighted) {
    toggle_select_page& s = state();
    PAGE_RemoveAllObjects();
    s.current_toggleicon = static_cast<u8>(highlighted);
    INPUT_SourceNameAbbrevSwitch(s.name, element().src & SRC_INDEX_MASK);
    toggleselect_obj& o = gui_objs.u.toggleselect;
    PAGE_ShowHeaderWithSize(s.name, 17, 1);
    GUI_CreateButtonPlateText(&o.revert, 17, 0, 7, 1, &Display.font[LABEL_STYLE_BUTTON], nullptr, revert_cb,
                              "Revert");
    const LabelDesc& plain = Display.font[LABEL_STYLE_DEFAULT];
    LabelDesc marked = plain;
    marked.style = LABEL_INVERTED;  // carries the selection mark
    marked.align = ALIGN_CENTER;
    const int n = positions();
    for (int l = 0; l < n; ++l) {
        const u16 y = static_cast<u16>(4 + 2 * l);
        GUI_CreateLabelBox(&o.position[l], 0, y, 2, 1, l == highlighted ? &marked : &plain, nullptr, nullptr,
                           kPositions[l]);
        GUI_CreateLabelBox(&o.icon[l], 3, y, 1, 1, &plain, TGLICO_font_cb, nullptr, icon_data(element().extra[l]));
    }
    // The rows would offer the icons to choose from; with no icon images
    // there are none, so the list stays empty.
    GUI_CreateScrollable(&o.scrollable, 7, 4, 17, 8, 2,
                         static_cast<u8>((get_toggle_icon_count() + kIconsPerRow - 1) / kIconsPerRow), nullptr,
                         nullptr, nullptr, nullptr);
}

unsigned toggle_action(u32 button, unsigned flags, void*) {
    if (button & KEY_ENTER) return 0;  // the toolkit presses the selected widget
    if (!(flags & BUTTON_RELEASE)) return 1;
    const int n = positions(), p = state().current_toggleicon;
    if (button & KEY_EXIT) PAGE_Pop();
    else if (button & KEY_UP) show_page(p == 0 ? n - 1 : p - 1);
    else if (button & KEY_DOWN) show_page(p + 1 >= n ? 0 : p + 1);
    else if (button & KEY_LEFT) GUI_SetSelected(GUI_GetPrevSelectable(GUI_GetSelected()));
    else if (button & KEY_RIGHT) GUI_SetSelected(GUI_GetNextSelectable(GUI_GetSelected()));
    return 1;
}
}  // namespace

const char* TGLICO_font_cb(guiObject_t*, const void* data) {
    const unsigned icon = static_cast<unsigned>(reinterpret_cast<intptr_t>(data)) & 0xFF;
    const unsigned c = kIconBase + icon;
    tempstring[0] = static_cast<char>(0xC0 | (c >> 6));
    tempstring[1] = static_cast<char>(0x80 | (c & 0x3F));
    tempstring[2] = 0;
    return tempstring;
}

void TGLICO_Select(guiObject_t*, int element) {
    if (element < 0 || element >= NUM_ELEMS || !MAINPAGE_ElemSourceValid(Model.pagecfg2.elem[element])) return;
    PAGE_PushByID(PAGEID_TGLEDIT, element);
}

void PAGE_ToggleEditInit(int page) {
    toggle_select_page& s = state();
    s.elem = static_cast<u8>(page >= 0 && page < NUM_ELEMS ? page : 0);
    for (int i = 0; i < NUM_TOGGLE_POSITIONS; ++i) s.tglicons[i] = element().extra[i];
    PAGE_SetActionCB(toggle_action);
    show_page(0);
}

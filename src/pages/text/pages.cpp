// The page framework: switching pages (tearing down the old page's widgets,
// building the new one's), the stack behind EXIT, the page button handler
// with quick-page cycling, the header line and remembered list positions.
#include "pages/text/pages.h"

#include <string.h>

#include "config/model.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "protocol/protocol.h"

// Moves the display from page to page. PAGE_ChangeByID does the switch: it saves the list
// position, runs the old page's exit, clears the widgets, then runs the new init, which may
// install a key callback and register a list. PAGE_PushByID and PAGE_Pop keep a small stack on top
// of it, while quick-page cycling calls it without touching that stack. Keys enter through one
// registered handler, which tries quick pages before the page's own callback. PAGE_Init comes
// first, as it registers that handler and opens the welcome page.
struct _gui_objs gui_objs;
// PAGE_RemoveAllObjects clears gui_objs but not this, so a page's state outlives a redraw.
struct pagemem pagemem;

namespace {
constexpr int kStackSize = 6;

u8 cur_page;
u8 modal;
// Set on entering the main page, cleared on entering the menu and kept by other pages, so pages
// opened from the menu get held UP and DOWN themselves.
u8 quick_page_enabled;
unsigned (*ActionCB)(u32 button, unsigned flags, void* data);
guiScrollable_t* page_scrollable;
u16* current_selected;
// Entry 0 is the main page and never written; page_stack indexes the top.
u8 _page_stack[kStackSize];
int page_stack;
buttonAction button_action;
guiLabel_t headerLabel;
PageID popped_from = PAGEID_LAST;  // the page PAGE_Pop closes, while it does

// A page change is refused while a page keeps a sub-screen or a modal
// widget is open; the request is dropped.
bool change_refused(void) { return modal || GUI_IsModal(); }

unsigned action_cb(u32 button, unsigned flags, void* data) {
    if (GUI_IsModal()) return 0;
    if (quick_page_enabled) {
        const unsigned used = PAGE_QuickPage(button, flags);
        if (used) return used;
    }
    return ActionCB ? ActionCB(button, flags, data) : 0;
}
}  // namespace

void PAGE_Init(void) {
    cur_page = PAGEID_MAIN;
    modal = 0;
    page_scrollable = nullptr;
    page_stack = 0;
    GUI_RemoveAllObjects();
    BUTTON_RegisterCallback(&button_action, KEY_NAVIGATION, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY,
                            action_cb, nullptr);
    PAGE_ChangeByID(PAGEID_SPLASH, 0);
}

void PAGE_ChangeByID(PageID id, s8 menuPage) {
    if (change_refused()) return;
    // Reads the selected row from the live list, so it must run before the widgets go.
    PAGE_SaveCurrentPos();
    page_scrollable = nullptr;
    // Runs while cur_page still names the old page. An exit may redraw, as the range page's does
    // when it stops a test; the clearing below removes what it drew.
    if (pages[cur_page].exit) pages[cur_page].exit();
    GUI_SelectionNotify(nullptr);
    cur_page = id;
    BUTTON_InterruptLongPress();
    if (id == PAGEID_MAIN) quick_page_enabled = 1;
    else if (id == PAGEID_MENU) quick_page_enabled = 0;
    PAGE_RemoveAllObjects();
    modal = 0;
    // Set before init, so that a callback installed by init stays.
    ActionCB = PAGE_DefaultButtonAction;
    pages[id].init(menuPage);
    // An init may itself change the page, as the welcome page does with no delay. The inner call
    // has then restored its own list, and the id check keeps the outer one from doing it again.
    if (page_scrollable && current_selected && cur_page == id)
        GUI_SetSelected(GUI_ShowScrollableRowOffset(page_scrollable, *current_selected));
}

void PAGE_PushByID(PageID id, int page) {
    // The stack moves only with a page change that happens.
    if (page_stack >= kStackSize - 1 || change_refused()) return;
    _page_stack[++page_stack] = id;
    PAGE_ChangeByID(id, static_cast<s8>(page));
}

// With A and then B pushed, the first pop reopens A with menu page 0, whatever it was pushed with,
// and the second opens the main page.
void PAGE_Pop(void) {
    if (change_refused()) return;
    popped_from = static_cast<PageID>(cur_page);
    if (page_stack > 1) {
        --page_stack;
        PAGE_ChangeByID(static_cast<PageID>(_page_stack[page_stack]), 0);
    } else {
        page_stack = 0;
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    }
    popped_from = PAGEID_LAST;
}

PageID PAGE_PoppedFrom(void) { return popped_from; }

unsigned PAGE_DefaultButtonAction(u32 button, unsigned flags, void*) {
    if (!(button & KEY_EXIT)) return 0;
    if (flags & BUTTON_LONGPRESS) {
        // An empty stack makes PAGE_Pop go to the main page. A refused change must leave the stack
        // alone, or a later EXIT would skip the pages between.
        if (!change_refused()) page_stack = 0;
        PAGE_Pop();
    } else if (flags & BUTTON_RELEASE) {
        PAGE_Pop();
    }
    return 1;
}

void PAGE_Event(void) {
    if (pages[cur_page].event) pages[cur_page].event();
}

void PAGE_Test(void) {
    if (cur_page != PAGEID_RANGE) return;
    // The exit comes first so that a running test ends before init records the power again.
    if (pages[PAGEID_RANGE].exit) pages[PAGEID_RANGE].exit();
    pages[PAGEID_RANGE].init(0);
}

u8 PAGE_SetModal(u8 value) {
    const u8 old = modal;
    modal = value;
    return old;
}

u8 PAGE_GetModal(void) { return modal; }

void PAGE_SetActionCB(unsigned (*callback)(u32 button, unsigned flags, void* data)) { ActionCB = callback; }

void PAGE_SetScrollable(guiScrollable_t* scroll, u16* selected) {
    page_scrollable = scroll;
    current_selected = selected;
}

void PAGE_SaveCurrentPos(void) {
    if (page_scrollable && current_selected)
        *current_selected = static_cast<u16>(GUI_ScrollableGetObjRowOffset(page_scrollable, objSELECTED));
}

void PAGE_ShowHeaderWithSize(const char* title, u16 width, u16 height) {
    if (!title) return;
    GUI_CreateLabelBox(&headerLabel, 0, 0, width, height, &Display.font[LABEL_STYLE_TITLE], nullptr, nullptr, title);
}

void PAGE_ShowHeader(const char* title) { PAGE_ShowHeaderWithSize(title, 24, 1); }
void PAGE_ShowHeader_SetLabel(const char* (*)(guiObject_t*, const void*), void*) {}
void PAGE_RemoveHeader(void) {}

void PAGE_RemoveAllObjects(void) {
    if (GUI_IsEmpty()) return;
    GUI_RemoveAllObjects();
    memset(&gui_objs, 0, sizeof gui_objs);
    BUTTON_InterruptLongPress();
}

int PAGE_GetStartPage(void) { return PAGEID_MAIN; }
PageID PAGE_GetID(void) { return static_cast<PageID>(cur_page); }

int PAGE_IsValidQuickPage(int page) {
    if (page == PAGEID_MAIN) return 1;
    if (page < PAGEID_MODELMNU || page > PAGEID_EXTOSD) return 0;
    return (menus[page] & Model.mixer_mode) ? 1 : 0;
}

// Positions form a ring of the main page and the slots. With 4 slots, stepping back from the main
// page gives (0 + 4) % 5 = 4, the last slot. Empty and invalid slots are passed over until the
// ring reaches the main page.
void PAGE_ChangeQuick(int dir) {
    const u8* const quick = Model.pagecfg2.quickpage;
    int pos = 0;
    // An empty slot holds 0, the main page's id: the main page is position 0.
    for (int i = 0; cur_page != PAGEID_MAIN && i < NUM_QUICKPAGES; ++i) {
        // A page held by two slots counts as being at the first.
        if (quick[i] != cur_page) continue;
        pos = i + 1;
        break;
    }
    int page = PAGEID_MAIN;
    for (int step = 0; step <= NUM_QUICKPAGES; ++step) {
        pos = (pos + (dir > 0 ? 1 : NUM_QUICKPAGES)) % (NUM_QUICKPAGES + 1);
        if (pos == 0) break;
        const u8 q = quick[pos - 1];
        if (!q || !PAGE_IsValidQuickPage(q)) continue;
        page = q;
        break;
    }
    PAGE_ChangeByID(static_cast<PageID>(page), 0);
}

unsigned PAGE_QuickPage(u32 buttons, unsigned flags) {
    if (!(flags & BUTTON_LONGPRESS)) return 0;
    if (buttons & KEY_UP) {
        PAGE_ChangeQuick(1);
        return 1;
    }
    if (buttons & KEY_DOWN) {
        PAGE_ChangeQuick(-1);
        return 1;
    }
    return 0;
}

int PAGE_TelemStateCheck(char* str, int strlen) {
    // When telemetry is on, str is left untouched.
    const int state = PROTOCOL_GetTelemetryState();
    if (state == PROTO_TELEM_ON) return 1;
    tfp_snprintf(str, strlen, "%s%s%s", "Telemetry", "\n",
                 state == PROTO_TELEM_UNSUPPORTED ? "is not supported" : "is turned off");
    return 0;
}

// A telemetry alarm sounding over any page but the two telemetry pages steps
// back one page.
void PAGE_ShowTelemetryAlarm(void) {
    const PageID id = PAGE_GetID();
    if (id != PAGEID_TELEMMON && id != PAGEID_TELEMCFG) PAGE_Pop();
}

// The two pools every page builds in: `gui_objs` holds the widgets of the
// page on screen (and the one common dialog), `pagemem` the page's state.
// Each page adds its member to the unions as it lands.
#pragma once
#include "common.h"
#include "config/model.h"
#include "gui/gui.h"

constexpr int PAGE_ROWS = 11;  // list lines under the header

struct menu_obj {
    guiLabel_t idx[PAGE_ROWS];
    guiLabel_t name[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct splash_obj {
    guiLabel_t name;
    guiLabel_t version;
};

struct loadsave_obj {
    guiLabel_t label[PAGE_ROWS];
    guiScrollable_t scrollable;
    guiImage_t image;
};

// A page of labelled rows (rows.h).
struct rows_obj {
    guiLabel_t label[PAGE_ROWS];
    guiTextSelect_t value[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct model_obj {
    guiLabel_t label[PAGE_ROWS];
    guiTextSelect_t value[PAGE_ROWS];
    guiTextSelect_t bind;
    guiScrollable_t scrollable;
    guiKeyboard_t keyboard;
};

union mainpage_elem {
    guiLabel_t label;
    guiBarGraph_t bar;
    guiImage_t image;
};

struct mainpage_obj {
    guiLabel_t name;
    mainpage_elem elem[NUM_ELEMS];
};

struct mainconfig_obj {
    union {
        guiLabel_t label;
        guiButton_t button;
    } first[PAGE_ROWS];
    guiTextSelect_t value[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct _gui_objs {
    guiDialog_t dialog;
    union {
        menu_obj menu;
        splash_obj splash;
        loadsave_obj loadsave;
        model_obj model;
        mainpage_obj mainpage;
        mainconfig_obj mainconfig;
        rows_obj rows;
    } u;
};
extern struct _gui_objs gui_objs;

struct menu_page {
    unsigned menu_id;
};

struct loadsave_page {
    u8 mode;
    u8 total;         // list entries, at most 255
    u8 layout_count;  // layout files ahead of the models (layout mode)
    u8 modeltype;     // whose default icon row 0 shows
    char iconstr[24];
    u8 cached_row[PAGE_ROWS];  // row + 1 whose text names[] holds, 0 for none
    char names[PAGE_ROWS][24];
};

struct model_page {
    u8 file_action;
    s32 kb_result;
    char text[24];  // the name or fixed id being typed
};

struct main_page {
    s16 battery;          // millivolts shown
    s32 elem[NUM_ELEMS];  // the value each element shows
};

struct layout_page {
    u8 count;               // element rows
    u8 order[NUM_ELEMS];    // the element each row shows
    u8 number[NUM_ELEMS];   // its number within its kind
};

struct pagemem {
    union {
        struct menu_page menu_page;
        struct loadsave_page loadsave_page;
        struct model_page model_page;
        struct main_page main_page;
        struct layout_page layout_page;
    } u;
};
extern struct pagemem pagemem;

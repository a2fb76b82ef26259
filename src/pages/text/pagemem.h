// The two pools every page builds in: `gui_objs` holds the widgets of the
// page on screen (and the one common dialog), `pagemem` the page's state.
// Each page adds its member to the unions as it lands.
#pragma once
#include "common.h"
#include "config/model.h"
#include "config/tx.h"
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

struct range_obj {
    guiLabel_t label;
};

struct tx_obj {
    guiLabel_t title[PAGE_ROWS];
    guiLabel_t label[PAGE_ROWS];
    union {
        guiButton_t but;
        guiTextSelect_t ts;
    } value[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct calibrate_obj {
    guiLabel_t msg;
    guiLabel_t msg1;  // the radio's state
};

struct _gui_objs {
    guiDialog_t dialog;
    union {
        menu_obj menu;
        splash_obj splash;
        range_obj range;
        tx_obj tx;
        calibrate_obj calibrate;
    } u;
};
extern struct _gui_objs gui_objs;

struct menu_page {
    unsigned menu_id;
};

struct range_page {
    int testing;
    TxPower old_power;
};

struct tx_configure_page {
    StickCalibration calibration[INP_HAS_CALIBRATION];  // restored on cancel
};

struct pagemem {
    union {
        struct menu_page menu_page;
        struct range_page range_page;
        struct tx_configure_page tx_configure_page;
    } u;
};
extern struct pagemem pagemem;

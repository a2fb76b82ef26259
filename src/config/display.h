// The display look read from media/config.ini: label styles, keyboard, list,
// scroll bar and graph colours, line metrics.
#pragma once
#include "common.h"

enum LabelType : u8 {
    LABEL_NO_BOX = 0, LABEL_CENTER = 1, LABEL_FILL = 2, LABEL_TRANSPARENT = 3, LABEL_LEFT = 4,
    LABEL_RIGHT = 5, LABEL_BOX = 6, LABEL_UNDERLINE = 7, LABEL_SQUAREBOX = 8, LABEL_BRACKET = 9,
    LABEL_INVERTED = 10,
};
enum LabelAlign : u8 { ALIGN_CENTER = 1, ALIGN_LEFT = 2, ALIGN_RIGHT = 4 };

struct LabelDesc {
    u8 font;
    LabelType style;
    LabelAlign align;  // 0: not set
    u16 font_color;
    u16 fill_color;
    u16 outline_color;
};

constexpr int NUM_LABEL_STYLES = 23;
// Index of each named style in display_settings.font.
enum LabelStyle : u8 {
    LABEL_STYLE_DEFAULT, LABEL_STYLE_MODELNAME, LABEL_STYLE_TITLE, LABEL_STYLE_BIGBOX, LABEL_STYLE_SMALLBOX,
    LABEL_STYLE_BATTERY, LABEL_STYLE_BATT_ALARM, LABEL_STYLE_TINY, LABEL_STYLE_LIST, LABEL_STYLE_LABEL,
    LABEL_STYLE_NARROW, LABEL_STYLE_SMALL, LABEL_STYLE_BIGBOXNEG, LABEL_STYLE_SMALLBOXNEG,
    LABEL_STYLE_DIALOGTITLE, LABEL_STYLE_DIALOGBODY, LABEL_STYLE_NORMALBOX, LABEL_STYLE_NORMALBOXNEG,
    LABEL_STYLE_SECTION, LABEL_STYLE_TEXTSEL, LABEL_STYLE_BUTTON, LABEL_STYLE_MENU, LABEL_STYLE_LISTBOX,
};

struct disp_keyboard {
    u16 fill_color, fg_key1, bg_key1, fg_key2, bg_key2, fg_key3, bg_key3;
    u8 font;
};
struct disp_listbox {
    u16 bg_color, fg_color, bg_select, fg_select, bg_bar, fg_bar;
    u8 font;
};
struct disp_scrollbar {
    u16 bg_color, fg_color;
};
struct disp_metrics {
    u8 header_height, header_widget_height, line_height, line_space;
};
struct disp_bargraph {
    u16 bg_color, fg_color_pos, fg_color_neg, fg_color_zero, outline_color;
};
struct disp_xygraph {
    u16 bg_color, fg_color, grid_color, axis_color, point_color, outline_color;
};

enum DispFlags : u8 { BAR_TRANSPARENT = 1, TRIM_TRANSPARENT = 2, SHOW_TIME = 64, SHOW_BAT_ICON = 128 };

struct display_settings {
    LabelDesc font[NUM_LABEL_STYLES];
    disp_keyboard keyboard;
    disp_listbox listbox;
    disp_scrollbar scrollbar;
    disp_metrics metrics;
    disp_bargraph bargraph;
    disp_xygraph xygraph;
    disp_bargraph trim;
    u16 select_color;
    u8 select_width;
    u8 flags;  // DispFlags
};

extern display_settings Display;

// Zeroes Display, sets the default font and reads media/config.ini; returns
// the INI reader's result.
int CONFIG_ReadDisplay(void);
// RGB565 from a hexadecimal 0xRRGGBB text.
u16 get_color(const char* value);

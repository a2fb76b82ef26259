/*
 * Fills Display from an INI file. CONFIG_ReadDisplay resets the record and runs the INI reader,
 * which calls display_ini_handler for each pair; the section then picks the function that stores
 * the value. Most colours go through tables that tie a key name to a member, so one template
 * serves all the record types. Unknown keys are accepted silently, and settings absent from the
 * file keep their reset values.
 */
#include "config/display.h"

#include <string.h>

#include "config/ini.h"
#include "screen/text/lcd.h"

display_settings Display;

namespace {

constexpr char kConfigIni[] = "media/config.ini";
constexpr u8 kDefaultFont = 7;

// Index = LabelStyle, so the order must match that enum: the position found here selects the entry
// of Display.font.
const char* const kFontSections[NUM_LABEL_STYLES] = {
    "default", "modelname", "title", "bigbox", "smallbox", "battery", "batt_alarm", "tiny",
    "list", "label", "narrow", "small", "bigboxneg", "smallboxneg", "dialogtitle", "dialogbody",
    "normalbox", "normalboxneg", "section", "textsel", "button", "menu", "listbox",
};
// Index = LabelType; types without a name are null.
const char* const kBoxTypes[] = {"none", "center", "fill", nullptr, "left", "right",
                                 "outline", "underline", "squarebox", nullptr, "inverted"};

// A colour key of a record: its name and the field it sets.
template <typename T>
struct ColorKey {
    const char* name;
    u16 T::*field;
};

// Returns 1 even when no key matches, so an unknown name does not mark its line failed.
template <typename T, int N>
int set_color(T& record, const ColorKey<T> (&keys)[N], const char* name, const char* value) {
    for (const ColorKey<T>& k : keys)
        if (ini_eq(name, k.name)) record.*k.field = get_color(value);
    return 1;
}

constexpr ColorKey<LabelDesc> kLabelColors[] = {
    {"font_color", &LabelDesc::font_color}, {"bg_color", &LabelDesc::fill_color},
    {"outline_color", &LabelDesc::outline_color}};
constexpr ColorKey<disp_bargraph> kBarColors[] = {
    {"bg_color", &disp_bargraph::bg_color},           {"fg_color_pos", &disp_bargraph::fg_color_pos},
    {"fg_color_neg", &disp_bargraph::fg_color_neg},   {"fg_color_zero", &disp_bargraph::fg_color_zero},
    {"outline_color", &disp_bargraph::outline_color}};
constexpr ColorKey<disp_keyboard> kKeyboardColors[] = {
    {"bg_color", &disp_keyboard::fill_color}, {"fg_key1", &disp_keyboard::fg_key1},
    {"bg_key1", &disp_keyboard::bg_key1},     {"fg_key2", &disp_keyboard::fg_key2},
    {"bg_key2", &disp_keyboard::bg_key2},     {"fg_key3", &disp_keyboard::fg_key3},
    {"bg_key3", &disp_keyboard::bg_key3}};
constexpr ColorKey<disp_listbox> kListboxColors[] = {
    {"bg_color", &disp_listbox::bg_color}, {"fg_color", &disp_listbox::fg_color},
    {"bg_select", &disp_listbox::bg_select}, {"fg_select", &disp_listbox::fg_select}};
constexpr ColorKey<disp_scrollbar> kScrollbarColors[] = {
    {"bg_color", &disp_scrollbar::bg_color}, {"fg_color", &disp_scrollbar::fg_color}};
constexpr ColorKey<disp_xygraph> kXygraphColors[] = {
    {"bg_color", &disp_xygraph::bg_color},       {"fg_color", &disp_xygraph::fg_color},
    {"grid_color", &disp_xygraph::grid_color},   {"axis_color", &disp_xygraph::axis_color},
    {"point_color", &disp_xygraph::point_color}, {"outline_color", &disp_xygraph::outline_color}};

// An explicit align wins wherever it stands: before box_type it is kept, after it it overwrites.
// With box_type=left alone, the style becomes LABEL_LEFT and the alignment ALIGN_LEFT.
int font_key(LabelDesc& d, const char* name, const char* value) {
    if (ini_eq(name, "font")) {
        d.font = FONT_GetFromString(value);
    } else if (ini_eq(name, "box_type")) {
        for (u8 t = 0; t < sizeof kBoxTypes / sizeof kBoxTypes[0]; ++t) {
            // The null test must come first, since ini_eq reads through both pointers. The types
            // with null slots cannot be chosen from the file.
            if (!kBoxTypes[t] || !ini_eq(value, kBoxTypes[t])) continue;
            d.style = static_cast<LabelType>(t);
            if (d.align) break;
            if (t == LABEL_LEFT) d.align = ALIGN_LEFT;
            else if (t == LABEL_RIGHT) d.align = ALIGN_RIGHT;
            else if (t == LABEL_CENTER) d.align = ALIGN_CENTER;
        }
    } else if (ini_eq(name, "align")) {
        if (ini_eq(value, "center")) d.align = ALIGN_CENTER;
        else if (ini_eq(value, "left")) d.align = ALIGN_LEFT;
        else if (ini_eq(value, "right")) d.align = ALIGN_RIGHT;
    } else {
        set_color(d, kLabelColors, name, value);
    }
    return 1;
}

// The caller must ensure that section is longer than five characters. The offset skips "font" and
// one separator of any kind, so "font-title" is looked up as "title". An unknown style returns 0,
// which marks the line failed while reading goes on.
int font_section(const char* section, const char* name, const char* value) {
    for (int i = 0; i < NUM_LABEL_STYLES; ++i)
        if (ini_eq(section + 5, kFontSections[i])) return font_key(Display.font[i], name, value);
    return 0;
}

// Changes one bit and keeps the rest, because the battery icon and both transparency settings
// share the byte. A value without leading digits, such as "yes", reads as 0 and clears the flag.
void set_flag(u8 flag, const char* value) {
    if (ini_atoi(value)) Display.flags |= flag;
    else Display.flags &= static_cast<u8>(~flag);
}

int general_key(const char* name, const char* value) {
    disp_metrics& m = Display.metrics;
    // Clamped rather than truncated: 300 becomes 255 and -5 becomes 0.
    const u8 v = ini_clamp<u8>(ini_atoi(value));
    if (ini_eq(name, "bat_icon")) set_flag(SHOW_BAT_ICON, value);
    else if (ini_eq(name, "header_height")) m.header_height = v;
    else if (ini_eq(name, "header_widget_height")) m.header_widget_height = v;
    else if (ini_eq(name, "line_height")) m.line_height = v;
    else if (ini_eq(name, "line_space")) m.line_space = v;
    return 1;
}

// Serves both the bar graph and the trim bars; flag is the transparency bit that belongs to b.
int bar_key(disp_bargraph& b, u8 flag, const char* name, const char* value) {
    if (ini_eq(name, "transparent")) {
        set_flag(flag, value);
    } else if (ini_eq(name, "fg_color")) {
        // Sets all three foregrounds at once, so line order matters: fg_color after fg_color_pos
        // overwrites it, while the reverse order leaves a separate positive colour.
        b.fg_color_pos = b.fg_color_neg = b.fg_color_zero = get_color(value);
    } else {
        set_color(b, kBarColors, name, value);
    }
    return 1;
}

int keyboard_key(const char* name, const char* value) {
    disp_keyboard& k = Display.keyboard;
    if (ini_eq(name, "font")) {
        k.font = FONT_GetFromString(value);
        return 1;
    }
    return set_color(k, kKeyboardColors, name, value);
}

int listbox_key(const char* name, const char* value) {
    disp_listbox& l = Display.listbox;
    if (ini_eq(name, "font")) {
        l.font = FONT_GetFromString(value);
        return 1;
    }
    return set_color(l, kListboxColors, name, value);
}

// The sections tested with ini_prefix also accept longer names, such as "general2"; the last three
// must match whole, apart from case.
int display_ini_handler(void*, const char* section, const char* name, const char* value) {
    // The length test protects the offset of 5 in font_section. A bare "font" section falls
    // through and is ignored.
    if (ini_prefix(section, "font") && strlen(section) > 5) return font_section(section, name, value);
    if (ini_prefix(section, "general")) return general_key(name, value);
    if (ini_prefix(section, "select")) {
        if (ini_eq(name, "width")) Display.select_width = ini_clamp<u8>(ini_atoi(value));
        else if (ini_eq(name, "color")) Display.select_color = get_color(value);
        return 1;
    }
    if (ini_prefix(section, "keyboard")) return keyboard_key(name, value);
    if (ini_prefix(section, "listbox")) return listbox_key(name, value);
    if (ini_prefix(section, "scrollbar")) return set_color(Display.scrollbar, kScrollbarColors, name, value);
    if (ini_eq(section, "xygraph")) return set_color(Display.xygraph, kXygraphColors, name, value);
    if (ini_eq(section, "bargraph")) return bar_key(Display.bargraph, BAR_TRANSPARENT, name, value);
    if (ini_eq(section, "trim")) return bar_key(Display.trim, TRIM_TRANSPARENT, name, value);
    // Pairs of unknown sections count as accepted, so they do not show up in the reader's result.
    return 1;
}

}  // namespace

// Keeps the top 5, 6 and 5 bits of red, green and blue: "FF8000" gives 31, 32 and 0, packed as
// 0xFC00. Bits above the low 24 are dropped, and text without leading hex digits gives black.
u16 get_color(const char* value) {
    const u32 rgb = ini_hex(value);
    const u32 r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<u16>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

int CONFIG_ReadDisplay(void) {
    // Clearing first keeps a second read from mixing with the old look, and gives font_key the
    // zero align it takes as not set. If the file cannot be opened, the zeroes and the default
    // font with white text remain.
    memset(&Display, 0, sizeof Display);
    Display.font[0].font = kDefaultFont;
    Display.font[0].font_color = 0xFFFF;
    return CONFIG_IniParse(kConfigIni, display_ini_handler, nullptr);
}

// Bar graphs: a value between a minimum and a maximum, as a filled bar (blank
// cells here) or as a trim indicator built from characters.
#include "gui/gui.h"

#include "screen/text/lcd.h"

namespace {
// The value scaled to 0 .. cells - 1, half a step added before truncating.
int trim_position(s32 value, s32 min, s32 max, int cells) {
    if (max == min) return 0;
    return static_cast<int>(((value - min) * (cells - 1) + (max - min) / 2) / (max - min));
}

char marker(s32 value, s32 centre, char equal, char above, char below) {
    if (value == centre) return equal;
    return value > centre ? above : below;
}

void draw_htrim(const guiBox& box, s32 value, s32 min, s32 max, bool mirrored) {
    const int w = box.width;
    if (w < 2) return;
    char line[LCD_WIDTH + 1] = {};
    const int cells = w > static_cast<int>(LCD_WIDTH) ? static_cast<int>(LCD_WIDTH) : w;
    for (int i = 0; i < cells; ++i) line[i] = '=';
    line[0] = '[';
    if (w - 1 < cells) line[w - 1] = ']';
    if (w / 2 < cells) line[w / 2] = 'l';
    const int p = trim_position(value, min, max, w);
    const int at = mirrored ? w - 1 - p : p;
    if (at >= 0 && at < cells) line[at] = marker(value, (min + max) / 2, '^', '<', '>');
    // One transfer for the whole indicator.
    lcd_show_string(line, box.y, static_cast<s8>(box.x), cur_str.color);
}

void draw_vtrim(const guiBox& box, s32 value, s32 min, s32 max) {
    const int h = box.height;
    if (h < 2) return;
    const int p = trim_position(value, min, max, h);
    for (int i = 0; i < h; ++i) {
        char c = '=';
        if (i == 0) c = '^';
        else if (i == h - 1) c = '`';
        else if (i == h / 2) c = '-';
        if (i == h - 1 - p) c = marker(value, (min + max) / 2, ']', '>', '<');
        LCD_PrintCharXY(box.x, box.y + static_cast<unsigned>(i), static_cast<u8>(c));
    }
}

// The part of a bar's inner box the value does not fill.
void draw_rest(int x, int y, int w, int h) {
    if (Display.flags & BAR_TRANSPARENT)
        GUI_DrawBackground(x, y, w, h);
    else
        gui_blank(x, y, w, h);
}

void draw_bar(const guiBarGraph_t* graph, s32 value) {
    const guiBox& b = graph->header.box;
    // Signed: a box narrower than its border has no inner area.
    const int x = b.x + 1, y = b.y + 1, w = b.width - 2, h = b.height - 2;
    const s32 range = graph->max - graph->min;
    if (graph->direction == BAR_HORIZONTAL) {
        const int f = range ? static_cast<int>((value - graph->min) * w / range) : 0;
        gui_blank(x, y, f, h);  // the filled part: blanks in any colour here
        draw_rest(x + f, y, w - f, h);
    } else {
        const int f = range ? static_cast<int>((value - graph->min) * h / range) : 0;
        gui_blank(x, y + (h - f), w, f);
        draw_rest(x, y, w, h - f);
    }
}
}  // namespace

guiObject_t* GUI_CreateBarGraph(guiBarGraph_t* graph, u16 x, u16 y, u16 width, u16 height, s16 min, s16 max,
                                BarGraphDirection direction, s32 (*CallBack)(void* data), void* cb_data) {
    guiObject_t* const obj = gui_create_object(&graph->header, sizeof *graph, BarGraph, {x, y, width, height}, 0);
    graph->min = min;
    graph->max = max;
    graph->direction = direction;
    graph->CallBack = CallBack;
    graph->cb_data = cb_data;
    return obj;
}

void GUI_DrawBarGraph(guiObject_t* obj) {
    auto* graph = reinterpret_cast<guiBarGraph_t*>(obj);
    const guiBox& box = obj->box;
    const bool bar = graph->direction <= BAR_VERTICAL;
    LCD_DrawRect(box.x, box.y, box.width, box.height, bar ? Display.bargraph.outline_color : Display.trim.outline_color);
    s32 value = graph->CallBack ? graph->CallBack(graph->cb_data) : 0;
    if (value > graph->max) value = graph->max;
    if (value < graph->min) value = graph->min;
    gui_select_font(0);
    switch (graph->direction) {
    case BAR_HORIZONTAL:
    case BAR_VERTICAL: draw_bar(graph, value); break;
    case TRIM_HORIZONTAL: draw_htrim(box, value, graph->min, graph->max, false); break;
    case TRIM_INVHORIZONTAL: draw_htrim(box, value, graph->min, graph->max, true); break;
    case TRIM_VERTICAL: draw_vtrim(box, value, graph->min, graph->max); break;
    default: break;
    }
}

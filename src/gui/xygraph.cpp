// XY graphs: a function plotted over a grid with marked points. Drawn with
// fills and lines, which on this display only blank the box.
#include "gui/gui.h"

#include "screen/text/lcd.h"

namespace {
// Blanks the graph's box, then paints grid and axes, the curve, the point markers and last the
// outline, so later layers cover earlier ones. The data ranges are scaled onto the box in
// integers, with y flipped because rows grow downwards. Creation stores the ranges, grid steps and
// callbacks; drawing calls the callbacks afresh and hands them cb_data. Each max must be at least
// its min, since max - min + 1 is a divisor.
void draw_grid(const guiXYGraph_t* g, const guiBox& b) {
    const disp_xygraph& look = Display.xygraph;
    if (g->grid_x) {
        // Starts one step inside the left edge and stops before max_x. With -100..100 and a step
        // of 50, lines come at -50 and 50; 0 is left to the axis.
        for (s32 v = g->min_x + g->grid_x; v < g->max_x; v += g->grid_x) {
            if (v == 0) continue;
            const s32 col = b.x + (v - g->min_x + 1) * b.width / (g->max_x - g->min_x + 1);
            LCD_DrawFastVLine(static_cast<s16>(col), static_cast<s16>(b.y), static_cast<s16>(b.height), look.grid_color);
        }
    }
    if (g->grid_y) {
        for (s32 v = g->min_y + g->grid_y; v < g->max_y; v += g->grid_y) {
            if (v == 0) continue;
            const s32 row = b.y + b.height - (v - g->min_y + 1) * b.height / (g->max_y - g->min_y + 1);
            LCD_DrawFastHLine(b.x, static_cast<u16>(row), b.width, look.grid_color);
        }
    }
    // The sign test also keeps the divisor, max_x - min_x, above zero.
    if (g->min_x < 0 && g->max_x > 0)
        LCD_DrawFastVLine(static_cast<s16>(b.x + b.width * -g->min_x / (g->max_x - g->min_x)), static_cast<s16>(b.y),
                          static_cast<s16>(b.height), look.axis_color);
    if (g->min_y < 0 && g->max_y > 0)
        LCD_DrawFastHLine(b.x, static_cast<u16>(b.y + b.height - b.height * -g->min_y / (g->max_y - g->min_y)), b.width,
                          look.axis_color);
}

void draw_curve(const guiXYGraph_t* g, const guiBox& b) {
    LCD_DrawStart(b.x, b.y, static_cast<u16>(b.x + b.width - 1), static_cast<u16>(b.y + b.height - 1), 0);
    s32 last_x = 0, last_y = 0;
    for (int c = 0; c < b.width; ++c) {
        // With 100 columns over -100..100, column 50 gives -100 + 50 * 201 / 100 = 0.
        const s32 arg = g->min_x + c * (g->max_x - g->min_x + 1) / b.width;
        // Height above the bottom row: min_y gives 0, and with 50 rows over 0..99 the value 99
        // gives 49, the top row.
        const s32 r = b.height * (g->CallBack(arg, g->cb_data) - g->min_y) / (g->max_y - g->min_y + 1);
        const s32 px = b.x + c, py = b.y + b.height - 1 - r;
        if (c) LCD_DrawLine(static_cast<u16>(last_x), static_cast<u16>(last_y), static_cast<u16>(px),
                            static_cast<u16>(py), Display.xygraph.fg_color);
        last_x = px;
        last_y = py;
    }
    LCD_DrawStop();
}

void draw_points(const guiXYGraph_t* g, const guiBox& b) {
    if (!g->point_cb) return;
    s16 x, y;
    // The callback ends the list by returning 0. It must do so by position 255, because pos is a
    // u8 and would start over.
    for (u8 pos = 0; g->point_cb(&x, &y, pos, g->cb_data); ++pos) {
        const s32 px = b.x + (x - g->min_x + 1) * b.width / (g->max_x - g->min_x + 1);
        const s32 py = b.y + b.height - (y - g->min_y + 1) * b.height / (g->max_y - g->min_y + 1);
        // A marker is 5 x 5 pixels, cut at the box edges. x = max_x maps to b.x + b.width, which
        // leaves two columns of it.
        const s32 left = px > b.x + 1 ? px - 2 : b.x, top = py > b.y + 1 ? py - 2 : b.y;
        const s32 right = px + 2 < b.x + b.width - 1 ? px + 2 : b.x + b.width - 1;
        const s32 bottom = py + 2 < b.y + b.height - 1 ? py + 2 : b.y + b.height - 1;
        // A point well outside the box ends up with its edges crossed and is skipped.
        if (right < left || bottom < top) continue;
        gui_blank(left, top, right - left + 1, bottom - top + 1);
    }
}
}  // namespace

guiObject_t* GUI_CreateXYGraph(guiXYGraph_t* graph, u16 x, u16 y, u16 width, u16 height, s16 min_x, s16 min_y,
                               s16 max_x, s16 max_y, u16 gridx, u16 gridy, s32 (*CallBack)(s32 x, void* data),
                               u8 (*point_cb)(s16* x, s16* y, u8 pos, void* data),
                               u8 (*touch_cb)(s16 x, s16 y, void* data), void* cb_data) {
    guiObject_t* const obj = gui_create_object(&graph->header, sizeof *graph, XYGraph, {x, y, width, height}, 0);
    graph->min_x = min_x;
    graph->min_y = min_y;
    graph->max_x = max_x;
    graph->max_y = max_y;
    graph->grid_x = gridx;
    graph->grid_y = gridy;
    graph->CallBack = CallBack;
    graph->point_cb = point_cb;
    graph->touch_cb = touch_cb;
    graph->cb_data = cb_data;
    return obj;
}

void GUI_DrawXYGraph(guiObject_t* obj) {
    // This cast needs header to stay the first member of guiXYGraph_t.
    auto* graph = reinterpret_cast<guiXYGraph_t*>(obj);
    const guiBox& b = obj->box;
    const disp_xygraph& look = Display.xygraph;
    gui_blank(b.x, b.y, b.width, b.height);
    draw_grid(graph, b);
    if (graph->CallBack && b.width) draw_curve(graph, b);
    draw_points(graph, b);
    if (look.outline_color != look.bg_color) LCD_DrawRect(b.x, b.y, b.width, b.height, look.outline_color);
}

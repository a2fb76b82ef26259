// The XN297 dump: listens with the XN297Dump module on one channel (or lets
// it scan for one), shows the last packet with its CRC state or the packet
// interval, and records every new packet into datalog.bin.
#include <string.h>

#include "cm3/cortex.h"
#include "config/model.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "protocol/protocol.h"
#include "rftools.h"

namespace {
// Drives the XN297Dump module through the shared record Xn297dump: the widgets write mode, scan,
// channel and length into it, and the module writes its results there from its interrupt.
// PAGE_XN297DumpEvent copies those results into pagemem with take_packet, logs a packet that
// differs from the last one, and redraws the labels, whose callbacks read the copy. set_mode
// starts and stops the protocol, while scan_cb toggles the action within a mode. Init and exit
// both leave the mode off.
constexpr int kPacketRows = XN297DUMP_MAX_PACKET / 8;
constexpr const char* kModes[] = {"Off", "Man", "Scan", "Intvl"};

xn297dump_page& state(void) { return pagemem.u.xn297dump_page; }
xn297dump_obj& objs(void) { return gui_objs.u.xn297dump; }
// Volatile because the interrupt changes the record behind the page's back. Two reads may differ,
// so callers take a field into a local when they test it more than once.
volatile xn297dump& dump(void) { return Xn297dump; }
bool dump_protocol(void) { return Model.protocol == PROTOCOL_XN297DUMP; }

// The module writes these from its interrupt, and may write any value.
u8 in_range(u8 v, u8 min, u8 max) { return v < min ? min : v > max ? max : v; }
u8 channel_in_range(void) { return in_range(dump().channel, 0, XN297DUMP_MAX_CHANNEL); }
// The lower limit is 1 and the upper one the size of the packet array, so a length taken from here
// can bound copies and compares.
u8 len_in_range(void) { return in_range(dump().pkt_len, 1, XN297DUMP_MAX_PACKET); }

// One consistent copy of what the module last wrote.
void take_packet(void) {
    xn297dump_page& s = state();
    // Interrupts stay masked until the function returns, so bytes, length, CRC state and interval
    // come from the same moment. Without it a packet arriving during the loop could mix with the
    // one before.
    cm3::IrqMask guard;
    for (int i = 0; i < XN297DUMP_MAX_PACKET; ++i) s.packet[i] = dump().packet[i];
    s.len = len_in_range();
    s.crc_valid = dump().crc_valid;
    s.interval = dump().interval;
}

void record(int on) {
    // The result is kept so that status_text can tell whether there is a log to record into.
    // Clearing last_packet makes a new recording start afresh, even if the first packet equals the
    // last one of the previous run.
    state().log_open = static_cast<u8>(RFTOOLS_InitDumpLog(on));
    memset(state().last_packet, 0, sizeof state().last_packet);
}

// The longer texts take both status lines, broken at a blank.
const char* two_lines(void) {
    // A line holds 24 characters, so the search for a blank starts at index 24 and goes back. "Set
    // protocol to XN297Dump" has 25 and is broken at index 15, before "XN297Dump". The text is
    // changed in place and must therefore be in tempstring.
    if (strlen(tempstring) > 24)
        for (int i = 24; i > 0; --i)
            if (tempstring[i] == ' ') {
                tempstring[i] = '\n';
                break;
            }
    return tempstring;
}

const char* status_text(void) {
    const u8 mode = dump().mode;
    if (!dump_protocol()) return "Set protocol to XN297Dump";
    if (dump().scan) {
        if (mode == XN297DUMP_SCAN) return "Scanning channels and length...";
        if (mode == XN297DUMP_INTERVAL) return "Measuring packet intervals...";
        return state().log_open ? "Recording packets..." : "No datalog.bin to record into";
    }
    // An interval of 0 means there is none to show, and the line tells the CRC state instead.
    if (!state().interval) return state().crc_valid ? "Valid CRC found!" : "CRC invalid";
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "Packet interval %d usec", static_cast<int>(state().interval));
    return tempstring;
}

const char* status_cb(guiObject_t*, const void*) {
    const char* text = status_text();
    // The fixed texts are literals that two_lines must not write to, so they are copied first. A
    // text already in tempstring is left out, because strlcpy must not copy a buffer onto itself.
    if (text != tempstring) strlcpy(tempstring, text, TEMPSTRING_SIZE);
    return two_lines();
}

const char* packet_cb(guiObject_t*, const void* data) {
    const int first = static_cast<int>(reinterpret_cast<uintptr_t>(data)) * 8;
    // The bytes left for this row: with a length of 12, row 0 shows 8, row 1 shows 4 and the rows
    // after it show none.
    const int n = state().len > first ? state().len - first : 0;
    RFTOOLS_Hex(tempstring, state().packet + first, static_cast<unsigned>(n < 8 ? n : 8), 1);
    return tempstring;
}

void set_mode(u8 mode) {
    // The action of the old mode ends with it: the log is closed at once.
    record(0);
    // Cleared before the mode is written, so the new mode does not begin with the old one's action
    // still on.
    dump().scan = 0;
    dump().mode = mode;
    if (mode != XN297DUMP_OFF) {
        PROTOCOL_Init(1);
        PROTOCOL_SetBindState(0);
    } else {
        PROTOCOL_DeInit();
    }
    // A leftover interval would keep status_text from showing the CRC state in the other modes.
    if (mode != XN297DUMP_INTERVAL) dump().interval = 0;
    _GUI_Redraw(&objs().status.header);
}

const char* mode_cb(guiObject_t*, int dir, void*) {
    // Without the right protocol the mode cannot leave off, and scan_cb then does nothing either.
    if (!dump_protocol()) return "---";
    u8 mode = dump().mode, changed = 0;
    const char* text = ROW_Choice(&mode, dir, kModes, 4, &changed);
    if (changed) set_mode(mode);
    return text;
}

void scan_cb(guiObject_t*, void*) {
    const u8 mode = dump().mode;
    // Runs when the mode row is pressed; with the mode off there is no action to toggle.
    if (mode == XN297DUMP_OFF) return;
    const u8 scan = !dump().scan;
    dump().scan = scan;
    if (mode == XN297DUMP_MANUAL) record(scan);
    if (mode == XN297DUMP_SCAN) {
        const u8 ch = channel_in_range();
        // Moves on by one channel and goes from the highest back to 0.
        dump().channel = static_cast<u8>(ch < XN297DUMP_MAX_CHANNEL ? ch + 1 : 0);
        _GUI_Redraw(&objs().channel.header);
    }
    _GUI_Redraw(&objs().status.header);
}

// A byte of the record stepped within min..max, by `big` on long presses.
const char* byte_select(volatile u8& field, u8 value, u8 min, u8 max, int dir, u8 big, const char* format) {
    u8 changed = 0;
    const s32 v = GUI_TextSelectHelper(value, min, max, static_cast<s8>(dir), 1, big, &changed);
    // Written only after a real step, so that a redraw does not overwrite a value the module has
    // just set. The step starts from the clamped value.
    if (changed) field = static_cast<u8>(v);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, format, static_cast<int>(v));
    return tempstring;
}

const char* channel_cb(guiObject_t*, int dir, void*) {
    return byte_select(dump().channel, channel_in_range(), 0, XN297DUMP_MAX_CHANNEL, dir, 10, "Ch %d");
}

const char* len_cb(guiObject_t*, int dir, void*) {
    return byte_select(dump().pkt_len, len_in_range(), 1, XN297DUMP_MAX_PACKET, dir, 5, "Len %d");
}

void build(void) {
    xn297dump_obj& o = objs();
    const LabelDesc* sel = &Display.font[LABEL_STYLE_TEXTSEL];
    const LabelDesc* text = &Display.font[LABEL_STYLE_DEFAULT];
    PAGE_ShowHeader(PAGE_GetName(PAGEID_XN297DUMP));
    GUI_CreateTextSelectPlate(&o.mode, 2, 1, 10, 1, sel, scan_cb, mode_cb, nullptr);
    GUI_CreateTextSelectPlate(&o.channel, 2, 2, 10, 1, sel, nullptr, channel_cb, nullptr);
    GUI_CreateTextSelectPlate(&o.len, 2, 3, 10, 1, sel, nullptr, len_cb, nullptr);
    for (int i = 0; i < kPacketRows; ++i)
        GUI_CreateLabelBox(&o.packet[i], 0, static_cast<u16>(5 + i), 24, 1, text, packet_cb, nullptr,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(i)));
    GUI_CreateLabelBox(&o.status, 0, 10, 24, 2, text, status_cb, nullptr, nullptr);
    GUI_SetSelected(&o.mode.header);
}
}  // namespace

void PAGE_XN297DumpInit(int) {
    memset(state().last_packet, 0, sizeof state().last_packet);
    state().log_open = 0;
    dump().pkt_len = XN297DUMP_MAX_PACKET;
    dump().crc_valid = 0;
    dump().scan = 0;
    dump().mode = XN297DUMP_OFF;
    // Fills the copy before build creates the labels, as their callbacks read it. The protocol is
    // not started here but by set_mode.
    take_packet();
    build();
}

void PAGE_XN297DumpEvent(void) {
    const u8 mode = dump().mode;
    if (mode == XN297DUMP_OFF) return;
    // Comes first so that the compare, the log and the labels below work on the same copy.
    take_packet();
    xn297dump_page& s = state();
    const bool scanning = dump().scan;
    // Repeats of a packet are logged once. The compare covers s.len bytes, so whatever lies behind
    // the packet does not count as a change.
    if (mode == XN297DUMP_MANUAL && scanning && memcmp(s.packet, s.last_packet, s.len)) {
        memcpy(s.last_packet, s.packet, s.len);
        RFTOOLS_DumpXN297Packet(s.packet, s.len);
    }
    // In this mode the module changes channel and length itself, so their rows need redrawing
    // without a key press.
    if (mode == XN297DUMP_SCAN) {
        _GUI_Redraw(&objs().channel.header);
        _GUI_Redraw(&objs().len.header);
    }
    _GUI_Redraw(&objs().status.header);
    // While intervals are measured the packet rows keep what they showed last.
    if (mode == XN297DUMP_INTERVAL && scanning) return;
    for (guiLabel_t& row : objs().packet) _GUI_Redraw(&row.header);
}

void PAGE_XN297DumpExit(void) {
    // Closes the log while leaving, before the mode is switched off and the protocol stopped.
    record(0);
    dump().scan = 0;
    dump().mode = XN297DUMP_OFF;
    // Only this page's own protocol was started here.
    if (dump_protocol()) PROTOCOL_DeInit();
}

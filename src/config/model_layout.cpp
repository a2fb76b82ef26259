// The main-page layout in model and layout files: elements as
// "Kind=x,y[,...][,source]" in section gui-24x12, and quick pages by name.
#include "config/ini.h"
#include "config/model_file.h"
#include "config/model_names.h"
#include "inputs.h"
#include "pages/text/main_elements.h"
#include "pages/text/pages.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// Turns main-page layout lines into the packed element slots of Model.pagecfg2 and back. On
// reading, a line's leading numbers are split off, the source name after them is mapped to the
// numbering its kind of element uses, and the result goes into the lowest free slot. Writing walks
// the slots in order and undoes the same shifts, so a change to the numbering has to be made in
// both halves. Lines that do not fit are skipped silently and still count as accepted.
constexpr const char* kLayoutSection = "gui-24x12";
constexpr int kMaxInts = 5;
// Box sources: 1..4 timers, 5..40 telemetry ids 1..36, then channel sources
// shifted up by 15; bars count channels from 1.
constexpr int kBoxTelemetry = 4;
constexpr int kBoxTelemetryIds = 36;
constexpr int kBoxSourceShift = 15;
constexpr int kBarSourceShift = INP_LAST - 1;
constexpr int kCoordMax = 0x1ff;  // 9 bits each for x and y

struct Numbers {
    int count;
    int v[kMaxInts];
    const char* rest;
};

// Takes up to five comma-separated integers and stops at the first part that does not look like
// one. "10,20,Ch1" gives count 2, v = 10, 20 and rest at "Ch1"; "10,20" leaves rest at the closing
// null, an empty source name.
Numbers parse_numbers(const char* value) {
    Numbers n{};
    const char* p = value;
    while (n.count < kMaxInts && ((*p >= '0' && *p <= '9') || *p == '-')) {
        n.v[n.count++] = ini_clamp<s32>(ini_atoi(p));
        if (*p == '-') ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p != ',') break;
        ++p;
    }
    n.rest = p;
    return n;
}

// Tries timers, then telemetry, then sources, so an earlier group wins when names coincide. The
// second timer gives 2 and telemetry id 3 gives 7; a plain input or an unknown name gives 0.
u8 box_source(const char* text) {
    char str[24];
    for (unsigned t = 0; t < NUM_TIMERS; ++t)
        if (str_loose_eq(TIMER_Name(str, t), text)) return static_cast<u8>(t + 1);
    const int ids = TELEMETRY_GetNumTelemSrc();
    for (int id = 1; id <= ids && id <= kBoxTelemetryIds; ++id)
        if (str_loose_eq(TELEMETRY_ShortName(str, id), text)) return static_cast<u8>(id + kBoxTelemetry);
    const u8 src = parse_source(text) & 0x7f;
    return src >= INP_LAST ? static_cast<u8>(src + kBoxSourceShift) : 0;
}

// Fills src and extra; false when the value does not suit the kind.
bool element_source(unsigned type, const Numbers& n, struct elem& e) {
    switch (type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        if (n.count != 2) return false;
        e.src = box_source(n.rest);
        return true;
    case ELEM_TOGGLE:
        if (n.count != kMaxInts) return false;
        for (int i = 0; i < 3; ++i) e.extra[i] = ini_clamp<u8>(n.v[2 + i]);
        e.src = parse_switch_pos(n.rest);
        return true;
    case ELEM_BAR: {
        if (n.count != 2) return false;
        const u8 src = parse_source(n.rest) & 0x7f;
        // The first channel, INP_LAST, becomes 1, which leaves 0 for no channel.
        e.src = src >= INP_LAST ? static_cast<u8>(src - kBarSourceShift) : 0;
        return true;
    }
    case ELEM_VTRIM:
    case ELEM_HTRIM: e.src = n.count >= 3 ? ini_clamp<u8>(n.v[2]) : 0; return true;
    default: return true;
    }
}

void read_element(const char* name, const char* value) {
    int type = 0;
    while (type < ELEM_LAST && !str_loose_eq(GetElemName(type), name)) ++type;
    if (type == ELEM_LAST) return;
    struct elem* slot = nullptr;
    for (struct elem& e : Model.pagecfg2.elem) {
        if (!ELEM_USED(e)) {
            slot = &e;
            break;
        }
    }
    const Numbers n = parse_numbers(value);
    if (!slot || n.count < 2) return;
    struct elem e{};
    // The slot is written only after every check, so a rejected line leaves the layout as it was.
    if (!element_source(static_cast<unsigned>(type), n, e)) return;
    // -5 becomes 0 and 600 becomes 511, so each coordinate fits its 9 bits.
    const auto coord = [](int v) { return static_cast<unsigned>(ini_limit(v, 0, kCoordMax)); };
    ELEM_SET(e, coord(n.v[0]), coord(n.v[1]), static_cast<unsigned>(type));
    *slot = e;
}

void read_quickpage(const char* name, const char* value) {
    // Index 9 is the character after "quickpage": '1' gives 0, and a missing digit gives a
    // negative k, which is refused.
    const int k = name[9] - '1';
    if (k < 0 || k >= NUM_QUICKPAGES) return;
    for (int page = 0; page < PAGE_GetNumPages(); ++page) {
        if (str_loose_eq(PAGE_GetName(page), value)) {
            Model.pagecfg2.quickpage[k] = static_cast<u8>(page);
            return;
        }
    }
}
}  // namespace

namespace {
// The reverse of box_source: 2 names the second timer, 7 telemetry id 3, and 0 source 0.
const char* box_source_name(char* str, unsigned src) {
    if (src >= 1 && src <= NUM_TIMERS) return TIMER_Name(str, src - 1);
    if (src > NUM_TIMERS && src <= kBoxTelemetry + kBoxTelemetryIds)
        return TELEMETRY_ShortName(str, static_cast<int>(src - kBoxTelemetry));
    return INPUT_SourceNameReal(str, src > kBoxTelemetry + kBoxTelemetryIds ? src - kBoxSourceShift : 0);
}

void write_element(IniWriter& w, const struct elem& e) {
    const unsigned type = ELEM_TYPE(e);
    const char* name = GetElemName(type);
    const int x = static_cast<int>(ELEM_X(e));
    const int y = static_cast<int>(ELEM_Y(e));
    char str[24];
    switch (type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: w.line("%s=%d,%d,%s\n", name, x, y, box_source_name(str, e.src)); break;
    case ELEM_TOGGLE: {
        // A two-position switch has no third position, so its third number is written as 0.
        const int third = INPUT_NumSwitchPos(e.src) == 2 ? 0 : e.extra[2];
        w.line("%s=%d,%d,%d,%d,%d,%s\n", name, x, y, e.extra[0], e.extra[1], third,
               INPUT_SourceNameAbbrevSwitchReal(str, e.src));
        break;
    }
    case ELEM_BAR:
        w.line("%s=%d,%d,%s\n", name, x, y, INPUT_SourceNameReal(str, e.src + kBarSourceShift));
        break;
    case ELEM_VTRIM:
    case ELEM_HTRIM: w.line("%s=%d,%d,%d\n", name, x, y, e.src); break;
    default: w.line("%s=%d,%d\n", name, x, y); break;
    }
}
}  // namespace

void write_layout(IniWriter& w) {
    w.line("[%s]\n", kLayoutSection);
    for (const struct elem& e : Model.pagecfg2.elem) {
        // Reading leaves no gaps between used slots, so the first free one ends the list.
        if (!ELEM_USED(e)) break;
        write_element(w, e);
    }
    for (int k = 0; k < NUM_QUICKPAGES; ++k) {
        const u8 page = Model.pagecfg2.quickpage[k];
        // Page 0 needs no line, since a cleared layout already holds 0.
        if (page) w.line("quickpage%d=%s\n", k + 1, PAGE_GetName(page));
    }
}

int layout_ini_handler(void*, const char* section, const char* name, const char* value) {
    // Quick pages are taken from any section, elements only from gui-24x12; other keys pass
    // without effect.
    if (str_istarts(name, "quickpage")) read_quickpage(name, value);
    else if (str_ieq(section, kLayoutSection)) read_element(name, value);
    return 1;
}

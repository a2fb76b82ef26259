// Moving channels 1..5 with everything that refers to them when the
// protocol expects the sticks in another order.
#include "remap_channels.h"

#include <string.h>

#include "config/model.h"
#include "datalog.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/text/main_elements.h"
#include "protocol/protocol.h"

namespace {
constexpr int kMapped = 5;
// How the layout numbers channel 1: toggles by source, bars from 1, boxes from 41.
constexpr int kToggleChannel1 = INP_LAST;
constexpr int kBarChannel1 = 1;
constexpr int kBoxChannel1 = 41;

// m[l]: the new position of what was on channel l + 1.
void build_map(const u8* oldmap, const u8* newmap, u8* m) {
    for (int l = 0; l < kMapped; ++l) {
        m[l] = static_cast<u8>(l);
        for (int p = 0; p < kMapped; ++p) {
            if (newmap[p] == oldmap[l]) {
                m[l] = static_cast<u8>(p);
                break;
            }
        }
    }
}

// A reference numbered from first to channel l + 1 follows it; the inversion
// bit stays.
u8 remap_ref(u8 ref, int first, const u8* m) {
    const int idx = (ref & 0x7f) - first;
    if (idx < 0 || idx >= kMapped) return ref;
    return static_cast<u8>((ref & 0x80) | (m[idx] + first));
}

void move_channels(const u8* m) {
    u8 templates[kMapped];
    struct Limit limits[kMapped];
    u8 safety[kMapped];
    bool logged[kMapped];
    for (int p = 0; p < kMapped; ++p) {
        templates[p] = Model.templates[p];
        limits[p] = Model.limits[p];
        safety[p] = Model.safety[INP_LAST + p];
        const unsigned item = DLOG_CHANNELS + p;
        logged[p] = Model.datalog.source[item / 8] & (1u << (item % 8));
    }
    // Each setting moves with the mixers of its channel.
    for (int p = 0; p < kMapped; ++p) {
        Model.templates[m[p]] = templates[p];
        Model.limits[m[p]] = limits[p];
        Model.safety[INP_LAST + m[p]] = safety[p];
        DATALOG_ApplyMask(DLOG_CHANNELS + m[p], logged[p]);
    }
}

void move_references(const u8* m) {
    for (struct Trim& t : Model.trims) {
        t.src = remap_ref(t.src, INP_LAST, m);
        t.sw = remap_ref(t.sw, INP_LAST, m);
    }
    for (struct Timer& t : Model.timer) {
        t.src = remap_ref(t.src, INP_LAST, m);
        t.resetsrc = remap_ref(t.resetsrc, INP_LAST, m);
    }
    for (struct elem& e : Model.pagecfg2.elem) {
        switch (ELEM_TYPE(e)) {
        case ELEM_TOGGLE: e.src = remap_ref(e.src, kToggleChannel1, m); break;
        case ELEM_BAR: e.src = remap_ref(e.src, kBarChannel1, m); break;
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: e.src = remap_ref(e.src, kBoxChannel1, m); break;
        default: break;
        }
    }
}
}  // namespace

void RemapChannelsForProtocol(const u8* oldmap) {
    const u8* newmap = CurrentProtocolChannelMap;
    if (!oldmap || !newmap || memcmp(oldmap, newmap, kMapped) == 0) return;
    u8 m[kMapped];
    build_map(oldmap, newmap, m);
    for (struct Mixer& mix : Model.mixers) {
        if (!mix.src) break;
        if (mix.dest < kMapped) mix.dest = m[mix.dest];
    }
    move_channels(m);
    move_references(m);
    MIXER_SetMixers(nullptr, 0);
}

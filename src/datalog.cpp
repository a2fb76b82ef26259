// The data log's writer: it appends segments of records to datalog.bin.
// A record is built whole and written once; records follow the selection
// their segment's header names, even after another model is loaded.
#include "datalog.h"

#include <string.h>

#include "config/model.h"
#include "inputs.h"
#include "mixer.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// Indexed by logged.rate, which write_header keeps below DLOG_RATE_LAST.
constexpr u16 kRateMs[DLOG_RATE_LAST] = {1000, 5000, 10000, 30000, 60000};
constexpr u8 kHeader0 = 0x05, kHeader1 = 0xF7, kRecord = 0xFF;
constexpr int kHeaderSize = 3 + DATALOG_SOURCE_BYTES;
constexpr u32 kStateChangeDelayMs = 4000;
constexpr u32 kSourceOptions = 20;
// A record of every item: the marker, 4 timers and 36 telemetry values of
// 2 bytes, 59 sources of 1, the GPS fields.
constexpr int kMaxRecord = 1 + 4 * 2 + 36 * 2 + 59 + 8 + 3 * 4;

struct Selection {
    u8 rate;
    u8 source[DATALOG_SOURCE_BYTES];
};

FATFS DatalogFAT;
tazu_FILE* fh;
s32 dlog_size;
u16 data_size;
u8 need_header_update;
u32 next_update;
// Records are laid out by this copy and not by Model, so a model change can't alter a segment
// whose header is already written.
Selection logged;  // what the last header written names

// One bit per item, lowest bit first: item 99 is bit 3 of byte 12.
bool selected(const u8* source, unsigned item) { return source[item / 8] & (1u << (item % 8)); }

unsigned item_size(unsigned item) {
    if (item < DLOG_INPUTS) return 2;
    if (item < DLOG_GPSLOC) return 1;
    return item == DLOG_GPSLOC ? 8 : 4;
}

// Low byte first, so 0x1234 in two bytes is stored as 34 12. Returns the position after the last
// byte, which lets write_record chain its calls.
u8* put(u8* p, u32 v, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i) *p++ = static_cast<u8>(v >> (8 * i));
    return p;
}

// The limits allow for division truncating toward zero: -12899 still gives -128, while 12800 would
// give 128 and overflow the s8.
s8 percent(s32 v) {
    if (v >= 12800) return 127;
    if (v < -12899) return -128;
    return static_cast<s8>(v / 100);
}

// Each range is rebased to ids that start at 1: item 4 reads telemetry id 1, item 40 source 1.
// DLOG_GPSLOC must not come here, since its 8 bytes don't fit the result and it would fall through
// to the time.
u32 item_value(unsigned item) {
    if (item < DLOG_TELEMETRY) return static_cast<u32>(TIMER_GetValue(item) / 1000);
    if (item < DLOG_INPUTS) return static_cast<u32>(TELEMETRY_GetValue(static_cast<int>(item - DLOG_TELEMETRY + 1)));
    if (item < DLOG_GPSLOC)
        return static_cast<u8>(percent(MIXER_GetSourceVal(static_cast<int>(item - DLOG_INPUTS + 1), kSourceOptions)));
    const struct gps& g = Telemetry.gps;
    switch (item) {
    case DLOG_GPSALT: return static_cast<u32>(g.altitude);
    case DLOG_GPSSPEED: return g.velocity;
    default: return g.time;
    }
}

// Item bytes only, without the record marker. A null selection counts every item: 8 + 72 + 59 + 8
// + 12 = 159.
u16 size_of(const u8* source) {
    u16 n = 0;
    for (unsigned i = 0; i < DLOG_LAST; ++i)
        if (!source || selected(source, i)) n = static_cast<u16>(n + item_size(i));
    return n;
}

void write_header(void) {
    // A stored rate outside the table falls back to one second, which keeps the kRateMs lookup in
    // range.
    logged.rate = Model.datalog.rate < DLOG_RATE_LAST ? Model.datalog.rate : u8{DLOG_RATE_1SEC};
    memcpy(logged.source, Model.datalog.source, sizeof logged.source);
    data_size = size_of(logged.source);
    u8 h[kHeaderSize] = {kHeader0, kHeader1, logged.rate};
    memcpy(h + 3, logged.source, sizeof logged.source);
    tazu_fwrite(h, sizeof h, 1, fh);
    need_header_update = 0;
}

void write_record(void) {
    u8 rec[kMaxRecord];
    u8* p = rec;
    *p++ = kRecord;
    // Ascending item order is the only layout information a reader has besides the header's bits,
    // so it must not change.
    for (unsigned i = 0; i < DLOG_LAST; ++i) {
        if (!selected(logged.source, i)) continue;
        if (i == DLOG_GPSLOC) {
            p = put(p, static_cast<u32>(Telemetry.gps.latitude), 4);
            p = put(p, static_cast<u32>(Telemetry.gps.longitude), 4);
        } else {
            p = put(p, item_value(i), item_size(i));
        }
    }
    tazu_fwrite(rec, static_cast<size_t>(p - rec), 1, fh);
}

// The end of the log: the first zero byte where a header or record would
// start, or the end of the file (full, or cut inside a record or header).
s32 find_end(void) {
    u8 buf[64];
    s32 base = 0, len = 0, pos = 0;
    // Until a header has given the real size, a record marker advances the scan by one byte.
    u16 record = 1;
    while (pos < dlog_size) {
        // Refills when a whole header might not fit in the buffered bytes, so the selection bits
        // are never read across the buffer's end. At the end of the file there is nothing more to
        // load.
        if (pos + kHeaderSize > base + len && base + len < dlog_size) {
            CLOCK_ResetWatchdog();
            if (tazu_fseek(fh, pos, TAZU_SEEK_SET) != pos) return pos;
            const s32 want = dlog_size - pos < s32{sizeof buf} ? dlog_size - pos : s32{sizeof buf};
            if (tazu_fread(buf, static_cast<size_t>(want), 1, fh) != 1) return pos;
            base = pos;
            len = want;
        }
        const u8 b = buf[pos - base];
        if (b == 0) return pos;
        if (b == kRecord) {
            pos += record;
            continue;
        }
        if (pos + kHeaderSize > dlog_size) return dlog_size;
        // The added 1 is the marker: a header selecting just the four timers gives steps of 9
        // bytes.
        record = static_cast<u16>(1 + size_of(buf + (pos - base) + 3));
        pos += kHeaderSize;
    }
    return dlog_size;
}
}  // namespace

u16 DATALOG_GetSize(const u8* selection) { return size_of(selection); }

// If the file can't be opened, fh stays null and the update, reset and remaining calls return
// early. Otherwise the position is left at the log's end, where the next write goes, and a header
// is due before the first record.
void DATALOG_Init(void) {
    need_header_update = 1;
    next_update = 0;
    tazu_finit(&DatalogFAT, "datalog");
    fh = tazu_fopen2(&DatalogFAT, "datalog.bin", "r+");
    if (!fh) return;
    dlog_size = tazu_fseek(fh, 0, TAZU_SEEK_END);
    if (dlog_size < 0) dlog_size = 0;
    tazu_fseek(fh, find_end(), TAZU_SEEK_SET);
    data_size = size_of(Model.datalog.source);
    next_update = CLOCK_getms();
}

// Each call restarts the delay, so a series of quick edits ends in one new header instead of one
// per edit.
void DATALOG_UpdateState(void) {
    next_update = CLOCK_getms() + kStateChangeDelayMs;
    data_size = size_of(Model.datalog.source);
    need_header_update = 1;
}

void DATALOG_Reset(void) {
    if (!fh) return;
    fempty(fh);
    DATALOG_UpdateState();
}

s32 DATALOG_Remaining(void) {
    if (!fh) return 0;
    const s32 pos = tazu_ftell(fh);
    return pos < 0 || pos > dlog_size ? 0 : dlog_size - pos;
}

// While the switch is off next_update stays put, so a record already due is written as soon as it
// turns on.
void DATALOG_Update(void) {
    if (!fh || !MIXER_SourceAsBoolean(Model.datalog.enable)) return;
    const u32 now = CLOCK_getms();
    if (now < next_update || DATALOG_Remaining() < data_size) return;
    if (need_header_update) write_header();
    // Comes after write_header because that may have just changed logged.rate. Counting from now
    // means missed records are not made up.
    next_update = now + kRateMs[logged.rate];
    write_record();
}

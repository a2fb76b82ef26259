// The XN297 packet logger: one text line per new packet in datalog.bin.
// The log has a file structure of its own, so a model or settings save
// never finds the shared one taken by an open log.
#include "rftools.h"

#include "misc/printf.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"

volatile struct xn297dump Xn297dump;

namespace {
FATFS DumpFAT;
tazu_FILE* dump_fh;
}  // namespace

char* RFTOOLS_Hex(char* out, const u8* bytes, unsigned n, int spaced) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned i = 0; i < n; ++i) {
        *out++ = kDigits[bytes[i] >> 4];
        *out++ = kDigits[bytes[i] & 15];
        if (spaced) *out++ = ' ';
    }
    *out = 0;
    return out;
}

int RFTOOLS_InitDumpLog(int enable) {
    if (dump_fh) tazu_fclose(dump_fh);
    dump_fh = nullptr;
    if (!enable) return 0;
    tazu_finit(&DumpFAT, "datalog");
    dump_fh = tazu_fopen2(&DumpFAT, "datalog.bin", "w");
    if (dump_fh) fempty(dump_fh);
    return dump_fh != nullptr;
}

void RFTOOLS_DumpXN297Packet(const u8* packet, unsigned len) {
    if (!dump_fh) return;
    if (len > XN297DUMP_MAX_PACKET) len = XN297DUMP_MAX_PACKET;
    // Up to 5 digits of the clock and a blank, two digits a byte, then the
    // newline over the NUL the digits end with.
    char line[6 + 2 * XN297DUMP_MAX_PACKET + 1];
    tfp_snprintf(line, sizeof line, "%d ", static_cast<int>(static_cast<u16>(CLOCK_getms())));
    char* p = line;
    while (*p) ++p;
    p = RFTOOLS_Hex(p, packet, len, 0);
    *p++ = '\n';
    tazu_fwrite(line, static_cast<size_t>(p - line), 1, dump_fh);
}

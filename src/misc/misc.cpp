// Strings, UTF-8 decoding, the random generator, CRC-32, the transmitter
// identity, key waits and USB mode.
#include "misc/misc.h"

#include <array>

#include "buttons.h"
#include "cm3/desig.h"
#include "config/tx.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/input/button_matrix.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"
#include "target/drivers/usb/usb.h"

// Gathers small helpers that mostly stand alone. Where they do build on each other, utf8_strlcpy
// relies on the length strlcpy returns, and the serial number runs the random generator on a
// private seed. tempstring and rand_seed are shared by all users, so each new write to tempstring
// replaces the last text. The key waits and USB mode hold up the main loop, so they feed the
// watchdog and watch the power switch themselves.
char tempstring[TEMPSTRING_SIZE];
u32 rand_seed = 0xb2c54a2f;

// Returns the full length of src, so a result of size or more tells the caller that the text was
// cut.
extern "C" size_t strlcpy(char* dst, const char* src, size_t size) {
    size_t len = 0;
    while (src[len]) ++len;
    // A size of 0 writes nothing, not even a terminator; size - 1 would wrap otherwise.
    if (size) {
        const size_t n = len < size - 1 ? len : size - 1;
        for (size_t i = 0; i < n; ++i) dst[i] = src[i];
        dst[n] = 0;
    }
    return len;
}

u64 u64_divmod(u64 n, u32 d, u32* rem) {
    // Restoring division: n's bits shift out at the top as the quotient's
    // shift in at the bottom.
    u64 r = 0;
    // r is below d before each shift, so it cannot overflow and the remainder fits 32 bits. For 7
    // / 2 the last three rounds leave r at 1, 1, 1 and shift in 0, 1, 1: quotient 3, remainder 1.
    // d must not be 0.
    for (int i = 0; i < 64; ++i) {
        r = (r << 1) | (n >> 63);
        n <<= 1;
        if (r >= d) {
            r -= d;
            n |= 1;
        }
    }
    if (rem) *rem = static_cast<u32>(r);
    return n;
}

void utf8_strlcpy(char* dst, const char* src, size_t size) {
    if (!size || strlcpy(dst, src, size) < size) return;
    // The first byte left out continues a character: leave all of it out,
    // back to its lead byte (a sequence has at most five continuation bytes).
    const size_t cut = size - 1;
    size_t lead = cut;
    while (lead > 0 && cut - lead < 5 && (static_cast<u8>(src[lead]) & 0xc0) == 0x80) --lead;
    // For "ab" followed by C3 A9 and size 4, the copy ends after C3. The byte cut off, A9, leads
    // back to index 2, and the result is "ab". If the cut falls between characters, lead equals
    // cut and the copy stands.
    if (lead < cut && static_cast<u8>(src[lead]) >= 0xc0) dst[lead] = 0;
}

void tempstring_cpy(const char* src) { strlcpy(tempstring, src, TEMPSTRING_SIZE); }

// The whole string must be a number: " 12" gives 12, but "12a" and "12 " give 0. A caller cannot
// tell such a failure from a real 0.
int exact_atoi(const char* str) {
    const char* p = str;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    // Unsigned, so too many digits wrap modulo 2^32.
    u32 v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<u32>(*p++ - '0');
    if (*p) return 0;
    return negative ? -static_cast<int>(v) : static_cast<int>(v);
}

// Lead byte patterns: 0xxxxxxx, 110xxxxx, 1110xxxx, 11110xxx, 111110xx, 1111110x.
const char* utf8_to_u32(const char* str, u32* ch) {
    // The lead byte sets the count of continuation bytes and supplies the top bits. C3 A9 gives 3,
    // then 3 * 64 + 41 = 233. A stray continuation byte returns nullptr and leaves *ch alone.
    const u8 lead = static_cast<u8>(*str);
    int extra;
    u32 v;
    if (lead < 0x80) { extra = 0; v = lead; }
    else if ((lead & 0xe0) == 0xc0) { extra = 1; v = lead & 0x1f; }
    else if ((lead & 0xf0) == 0xe0) { extra = 2; v = lead & 0x0f; }
    else if ((lead & 0xf8) == 0xf0) { extra = 3; v = lead & 0x07; }
    else if ((lead & 0xfc) == 0xf8) { extra = 4; v = lead & 0x03; }
    else if ((lead & 0xfe) == 0xfc) { extra = 5; v = lead & 0x01; }
    else return nullptr;
    ++str;
    for (int i = 0; i < extra; ++i) {
        // A terminator inside a sequence stops the decoding before it can read past the string.
        if (!*str) return nullptr;
        v = (v << 6) | (static_cast<u8>(*str++) & 0x3f);
    }
    *ch = v;
    return str;
}

// Makes eight shift steps, feeding one bit of update into the top each time, lowest bit first. A
// null seed uses and advances the shared rand_seed.
u32 rand32_r(u32* seed, u8 update) {
    u32* s = seed ? seed : &rand_seed;
    u32 v = *s;
    for (int i = 0; i < 8; ++i) {
        const u32 b = (update >> i) & 1u;
        const u32 poly = (v & 1u) ? 0x80200003u : 0u;
        // The complement keeps a state of 0 from staying 0 when update is 0.
        v = ~(((v >> 1) | (b << 31)) ^ poly);
    }
    *s = v;
    return v;
}

u32 rand32(void) { return rand32_r(nullptr, 0); }

namespace {
// CRC-32 (IEEE, reflected) four bits a step: a 64-byte table where a byte-wide
// one takes 1 KB of flash; the checksums it serves are rare and short.
constexpr std::array<u32, 16> make_crc_table() {
    std::array<u32, 16> t{};
    for (u32 i = 0; i < 16; ++i) {
        u32 c = i;
        // Each entry holds the effect of four single-bit steps on its index; entry 1 becomes
        // 0x1db71064.
        for (int k = 0; k < 4; ++k) c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<u32, 16> kCrcTable = make_crc_table();
constexpr u32 kTxidSeed = 0x4d3ab5d0;
}  // namespace

u32 Crc(const void* buffer, u32 size) {
    const u8* p = static_cast<const u8*>(buffer);
    u32 crc = 0xffffffffu;
    for (u32 i = 0; i < size; ++i) {
        crc ^= p[i];
        // Two lookups use up one byte, low nibble first. An empty buffer gives 0.
        crc = kCrcTable[crc & 0xf] ^ (crc >> 4);
        crc = kCrcTable[crc & 0xf] ^ (crc >> 4);
    }
    return ~crc;
}

void MCU_SerialNumber(u8* var, int len) {
    if (Transmitter.txid) {
        u32 seed = kTxidSeed;
        // The four bytes of txid are mixed in first, then four words drawn, so the same txid
        // yields the same identity. This branch fills at most 16 bytes and leaves later ones as
        // they were.
        for (int i = 0; i < 4; ++i) rand32_r(&seed, static_cast<u8>(Transmitter.txid >> (8 * i)));
        u32 words[4];
        for (u32& w : words) w = rand32_r(&seed, 0);
        const u8* bytes = reinterpret_cast<const u8*>(words);
        for (int i = 0; i < len && i < 16; ++i) var[i] = bytes[i];
        return;
    }
    u32 uid[3];
    desig_get_unique_id(uid);
    const u8* bytes = reinterpret_cast<const u8*>(uid);
    // The chip's identity has 12 bytes; the rest is filled with zeros.
    for (int i = 0; i < len; ++i) var[i] = i < 12 ? bytes[i] : 0;
}

int fexists(const char* path) {
    tazu_FILE* f = tazu_fopen2(nullptr, path, "r");
    if (!f) return 0;
    tazu_fclose(f);
    return 1;
}

namespace {
constexpr u32 kEnterMask = 1u << (BUT_ENTER - 1);

// Returns at once if Enter is already in the wanted state. To catch a new press, wait for the
// release first.
void wait_enter(bool held) {
    for (;;) {
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) PWR_Shutdown();
        if (((ScanButtons() & kEnterMask) != 0) == held) return;
        PWR_Sleep();
    }
}
}  // namespace

void wait_press(void) { wait_enter(true); }
void wait_release(void) { wait_enter(false); }

void USB_Connect(void) {
    MSC_Enable();
    for (;;) {
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) PWR_Shutdown();
        PWR_Sleep();
    }
}

void printstr(const char* str, int len) {
    if (!UART_IsEnabled()) return;
    for (int i = 0; i < len; ++i) {
        // A terminal needs the carriage return to start the next line at the left.
        if (str[i] == '\n') UART_SendByte('\r');
        UART_SendByte(static_cast<u8>(str[i]));
    }
}

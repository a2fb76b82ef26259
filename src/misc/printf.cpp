// The tfp_* formatted printing family.
#include "misc/printf.h"

#include "target/drivers/filesystems/file.h"

namespace {
// Formats text through one routine, tfp_format, which hands out each character through a callback.
// The string calls pass a pointer with a count of the room left, the file call passes the stream
// itself. The callback does not write the terminator; the string calls add it once formatting is
// done.
constexpr char kLower[] = "0123456789abcdef";
constexpr char kUpper[] = "0123456789ABCDEF";

// Converts into buf (no terminator), returns the length.
int convert_unsigned(u32 v, u32 base, const char* digits, char* buf) {
    // Ten decimal digits are the longest result for the bases used here. The digits come out
    // lowest first and are turned round below.
    char rev[12];
    int n = 0;
    do {
        rev[n++] = digits[v % base];
        v /= base;
    } while (v);
    for (int i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
    return n;
}

// Width is a minimum, longer text is not cut. "%05d" with -42 gives "00-42", the sign after the
// fill.
void emit(void* ctx, void (*putc)(void*, char), char fill, int width, const char* text, int len) {
    for (int i = len; i < width; ++i) putc(ctx, fill);
    for (int i = 0; i < len; ++i) putc(ctx, text[i]);
}

struct Bounded {
    char* s;
    int room;  // characters still allowed before the terminator
};

void put_bounded(void* ctx, char c) {
    auto* b = static_cast<Bounded*>(ctx);
    // Characters past the limit are dropped while the formatting runs on to its end.
    if (b->room > 0) {
        *b->s++ = c;
        --b->room;
    }
}

void put_file(void* ctx, char c) { tazu_fputc(c, static_cast<tazu_FILE*>(ctx)); }
}  // namespace

void tfp_format(void* ctx, void (*putc)(void*, char), const char* fmt, va_list va) {
    // Fits the longest number, a minus sign and ten digits.
    char buf[12];
    for (char c; (c = *fmt++) != 0;) {
        if (c != '%') {
            putc(ctx, c);
            continue;
        }
        char fill = ' ';
        int width = 0;
        if (*fmt == '0') {
            fill = '0';
            ++fmt;
        }
        while (*fmt >= '0' && *fmt <= '9') width = width * 10 + (*fmt++ - '0');
        // Accepted but without effect: the integer conversions below read 32 bits either way.
        if (*fmt == 'l') ++fmt;
        const char conv = *fmt;
        // A format that ends inside a conversion stops here, before fmt could move past the
        // terminator.
        if (!conv) break;
        ++fmt;
        switch (conv) {
        case 'c': buf[0] = static_cast<char>(va_arg(va, int)); emit(ctx, putc, fill, width, buf, 1); break;
        case 's': {
            const char* s = va_arg(va, const char*);
            int len = 0;
            while (s[len]) ++len;
            emit(ctx, putc, fill, width, s, len);
            break;
        }
        case 'd': {
            const s32 v = va_arg(va, s32);
            int len = 0;
            if (v < 0) buf[len++] = '-';
            // Negated as unsigned, so -2147483648 prints correctly although its positive value
            // does not fit an s32.
            len += convert_unsigned(v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v), 10, kLower, buf + len);
            emit(ctx, putc, fill, width, buf, len);
            break;
        }
        case 'u': emit(ctx, putc, fill, width, buf, convert_unsigned(va_arg(va, u32), 10, kLower, buf)); break;
        case 'x': emit(ctx, putc, fill, width, buf, convert_unsigned(va_arg(va, u32), 16, kLower, buf)); break;
        case 'X': emit(ctx, putc, fill, width, buf, convert_unsigned(va_arg(va, u32), 16, kUpper, buf)); break;
        case '%': putc(ctx, '%'); break;
        // An unknown conversion prints nothing and takes no argument, so those after it would read
        // the wrong ones.
        default: break;
        }
    }
}

void tfp_snprintf(char* s, int size, const char* fmt, ...) {
    if (size <= 0) return;
    // One byte is kept back for the terminator.
    Bounded b{s, size - 1};
    va_list va;
    va_start(va, fmt);
    tfp_format(&b, put_bounded, fmt, va);
    va_end(va);
    *b.s = 0;
}

void tfp_sprintf(char* s, const char* fmt, ...) {
    // There is no real limit here: the caller must provide room for the whole text and its
    // terminator.
    Bounded b{s, 0x7fffffff};
    va_list va;
    va_start(va, fmt);
    tfp_format(&b, put_bounded, fmt, va);
    va_end(va);
    *b.s = 0;
}

void tfp_fprintf(tazu_FILE* f, const char* fmt, ...) {
    va_list va;
    va_start(va, fmt);
    tfp_format(f, put_file, fmt, va);
    va_end(va);
}

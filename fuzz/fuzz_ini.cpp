// The INI reader on any file: every pair it hands over is a bounded,
// terminated name and value from one line; the handler's answers (accept,
// fail the line, stop) are driven by the input so each path is taken. The
// number helpers the handlers use read every value.
#include <cstring>

#include "config/ini.h"
#include "harness.h"
#include "target/drivers/filesystems/file.h"

namespace {

struct Seen {
    int pairs;
};

int check_pair(void* user, const char* section, const char* name, const char* value) {
    auto* seen = static_cast<Seen*>(user);
    ++seen->pairs;
    if (std::strlen(section) >= INI_MAX_NAME) fuzz::finding("section of %zu bytes", std::strlen(section));
    const size_t name_len = std::strlen(name), value_len = std::strlen(value);
    if (name_len + value_len >= INI_MAX_LINE) fuzz::finding("pair of %zu bytes from one line", name_len + value_len);
    if (std::strchr(name, '\n') || std::strchr(value, '\n')) fuzz::finding("a newline inside a pair");
    const s64 n = ini_number(value, 0);
    if (ini_limit(n, -100, 100) < -100 || ini_limit(n, -100, 100) > 100) fuzz::finding("limit out of range");
    (void)ini_atoi(value);
    (void)ini_hex(value);
    (void)ini_prefix(value, name);
    // The name's first byte decides the answer: most accept, some fail the
    // line, a few stop the read.
    const unsigned char key = static_cast<unsigned char>(name[0]);
    if (key == '!') return -1;
    return key == '?' ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxFile) return -1;
    if (!fuzz::boot(fuzz::Fat::fat12, {{"test.ini", fuzz::text(data, size)}})) fuzz::finding("the volume did not mount");
    Seen seen{0};
    const int r = ini_parse("test.ini", check_pair, &seen);
    if (r < 0) fuzz::finding("test.ini could not be opened");
    return 0;
}

#include "config/language.h"

#include "config/ini.h"
#include "misc/misc.h"
#include "target/drivers/filesystems/file.h"

namespace {

constexpr char kLangDir[] = "language";
constexpr int kPathSize = sizeof kLangDir + 13;

// Walks the lang* files up to the idx-th (from 1), its name into file; the
// number seen, all of them when idx is 0 or past the last.
int lang_files(u8 idx, char* file) {
    if (!FS_OpenDir(kLangDir)) return 0;
    int seen = 0;
    int kind;
    while ((kind = FS_ReadDir(file)) != 0)
        if (kind == 1 && ini_prefix(file, "lang") && ++seen == idx) break;
    FS_CloseDir();
    return seen;
}

void first_line_name(const char* path, char* name, int size) {
    strlcpy(name, "Unknown", static_cast<size_t>(size));
    tazu_FILE* f = tazu_fopen2(nullptr, path, "r");
    if (!f) return;
    char line[INI_MAX_NAME];
    if (tazu_fgets(line, sizeof line, f)) {
        const char* s = line;
        if (static_cast<u8>(s[0]) == 0xEF && static_cast<u8>(s[1]) == 0xBB && static_cast<u8>(s[2]) == 0xBF) s += 3;
        int len = 0;
        while (s[len]) ++len;
        // Only the line end goes: a last line may have none.
        if (len && s[len - 1] == '\n') --len;
        if (len && s[len - 1] == '\r') --len;
        if (len && s[0] != ':') {
            strlcpy(name, s, static_cast<size_t>(size));
            if (len < size) name[len] = 0;
        }
    }
    tazu_fclose(f);
}

}  // namespace

void CONFIG_ReadLang(u8) {}
void CONFIG_EnableLanguage(int) {}

int CONFIG_GetLangName(u8 idx, char* name, int size) {
    if (idx == 0) {
        strlcpy(name, "English", static_cast<size_t>(size));
        return 1;
    }
    char file[13];
    if (lang_files(idx, file) != idx) return 0;
    char path[kPathSize];
    strlcpy(path, kLangDir, sizeof path);
    path[sizeof kLangDir - 1] = '/';
    strlcpy(path + sizeof kLangDir, file, sizeof path - sizeof kLangDir);
    first_line_name(path, name, size);
    return 1;
}

int CONFIG_CountLangs(void) {
    char file[13];
    const int n = lang_files(0, file);
    return 1 + (n < 254 ? n : 254);
}

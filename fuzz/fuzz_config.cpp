// A configuration reader on any file, followed by its writer: the file the
// writer produced, read and written once more, must come out the same (what
// the firmware writes, it reads back as it was). One target per file kind,
// chosen at build time by FUZZ_CONFIG; the display look and the tunes have
// no writer, and are read twice or played instead. Two rules make a model differ by
// design, so those are only written and read again: a model without
// main-page elements takes the default layout when read (its quick pages go
// with it), and a template is applied without the model reader's checks.
// The reader strips the whitespace around a value (a name cut to its field
// may end in some), so values are compared without it.
#include <cstring>
#include <string>

#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "harness.h"
#include "music.h"
#include "pages/text/main_elements.h"

namespace {

using fuzz::PlacedFile;
using fuzz::VolumeFile;

constexpr const char* kModel = "[radio]\nprotocol=None\n[channel1]\nmax=100\n[mixer]\nsrc=AIL\ndest=Ch1\n";
constexpr const char* kLayout = "";
constexpr const char* kTx = "current_model=1\nmode=2\n[calibrate1]\nmax=3648\nmin=448\nzero=2048\n";

struct Kind {
    const char* name;
    const char* fuzzed_path;  // the fuzzed file
    const char* saved_path;   // the file the writer rewrites; null: no writer
    void (*read)();
    u8 (*write)();
    // Reads the saved file back (the fuzzed one left as the reader saw it).
    void (*reread)();
    // After the first read: whether the second write must give the first
    // one's text.
    bool (*same_again)();
};

void read_model() { CONFIG_ReadModel(1); }
u8 write_model() { return CONFIG_WriteModel(1); }
void read_template() {
    CONFIG_ReadModel(1);
    CONFIG_ReadTemplate("fuzz.ini");
}
void read_layout() {
    CONFIG_ReadModel(1);
    CONFIG_ReadLayout("layout/fuzz.ini");
}
void read_tx() { CONFIG_LoadTx(); }
u8 write_tx() { return CONFIG_WriteTx(); }
// Readers without a writer: read twice, the same result.
void read_display() {
    CONFIG_ReadDisplay();
    const display_settings first = Display;
    CONFIG_ReadDisplay();
    if (std::memcmp(&first, &Display, sizeof Display) != 0) fuzz::finding("a second read gave other settings");
}
// Every event's tune, loaded and started on the buzzer.
void play_sounds() {
    for (unsigned m = 0; m < MUSIC_TOTAL; ++m) MUSIC_Play(static_cast<Music>(m));
}
bool always() { return true; }
bool never() { return false; }
bool own_layout() { return ELEM_USED(Model.pagecfg2.elem[0]); }

const Kind kKinds[] = {
    {"model", "models/model1.ini", "models/model1.ini", read_model, write_model, read_model, own_layout},
    {"template", "template/fuzz.ini", "models/model1.ini", read_template, write_model, read_model, never},
    {"layout", "layout/fuzz.ini", "models/model1.ini", read_layout, write_model, read_model, own_layout},
    {"tx", "tx.ini", "tx.ini", read_tx, write_tx, read_tx, always},
    {"hardware", "hardware.ini", "tx.ini", read_tx, write_tx, read_tx, always},
    {"display", "media/config.ini", nullptr, read_display, nullptr, nullptr, always},
    {"sound", "media/sound.ini", nullptr, play_sounds, nullptr, nullptr, always},
};

const Kind& kind() {
    static const Kind* k = [] {
        for (const Kind& k : kKinds)
            if (std::strcmp(k.name, FUZZ_CONFIG) == 0) return &k;
        fuzz::finding("no configuration kind %s", FUZZ_CONFIG);
    }();
    return *k;
}

// The volume: the fixed files a read needs, with the fuzzed one in its place.
std::vector<VolumeFile> files(const Kind& k, std::string_view fuzzed) {
    std::vector<VolumeFile> v = {{"models/model1.ini", kModel}, {"layout/default.ini", kLayout},
                                 {"tx.ini", kTx}, {"hardware.ini", ""}, {"media/config.ini", ""},
                                 {"media/sound.ini", ""}};
    for (VolumeFile& f : v)
        if (f.path == k.fuzzed_path) f.content = fuzzed;
    if (k.fuzzed_path == std::string("template/fuzz.ini") || k.fuzzed_path == std::string("layout/fuzz.ini"))
        v.push_back({k.fuzzed_path, fuzzed});
    return v;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text with the whitespace at the start and end of each value removed.
std::string values_stripped(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            out.append(line);
        } else {
            out.append(line.substr(0, eq + 1));
            size_t v = eq + 1;
            while (v < line.size() && is_space(line[v])) ++v;
            out.append(line.substr(v));
        }
        out += '\n';
        at = end + 1;
    }
    return out;
}

size_t index_of(const std::vector<VolumeFile>& v, const char* path) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].path == path) return i;
    fuzz::finding("%s is not on the volume", path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxFile) return -1;
    const Kind& k = kind();
    const std::vector<VolumeFile> v = files(k, fuzz::text(data, size));
    fuzz::Geometry g;
    std::vector<PlacedFile> placed;
    if (!fuzz::boot(fuzz::Fat::fat12, v, &g, &placed)) fuzz::finding("the volume did not mount");
    k.read();
    if (!k.write) return 0;
    const PlacedFile& saved = placed[index_of(v, k.saved_path)];
    const bool same_again = k.same_again();
    if (!k.write()) return 0;
    const std::string first = values_stripped(fuzz::placed_text(g, saved));
    k.reread();
    if (!k.write()) fuzz::finding("the written file could not be written again");
    const std::string second = values_stripped(fuzz::placed_text(g, saved));
    if (same_again && second != first)
        fuzz::finding("written again, the file changed:\n--- first\n%s\n--- second\n%s", first.c_str(),
                      second.c_str());
    return 0;
}

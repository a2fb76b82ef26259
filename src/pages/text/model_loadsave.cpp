// The load page: lists models, templates, icons or layouts and applies the
// one chosen with ENT, then closes.
#include <string.h>

#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
constexpr int kMaxEntries = 255;
constexpr int kPathLen = 32;
constexpr int kNameLen = 13;  // an 8.3 name and its end

loadsave_page& mp() { return pagemem.u.loadsave_page; }

bool has_ext(const char* name, const char* ext) {
    const size_t len = strlen(name);
    return len >= 4 && ini_eq(name + len - 4, ext);
}

// Files (not folders) of dir ending in ext, at most 255: their number, and
// in *match_pos the 1-based position of the one named match (0 for none).
int count_files(const char* dir, const char* ext, const char* match, int* match_pos) {
    char name[kNameLen];
    int count = 0;
    *match_pos = 0;
    if (!FS_OpenDir(dir)) return 0;
    while (count < kMaxEntries) {
        const int kind = FS_ReadDir(name);
        if (!kind) break;
        if (kind != 1 || !has_ext(name, ext)) continue;
        ++count;
        if (match && !*match_pos && ini_eq(name, match)) *match_pos = count;
    }
    FS_CloseDir();
    return count;
}

// prefix + the name of the index-th such file; false when there is none.
bool get_idx_filename(char* result, const char* dir, const char* ext, int index, const char* prefix) {
    char name[kNameLen];
    bool found = false;
    if (!FS_OpenDir(dir)) return false;
    for (int kind; !found && (kind = FS_ReadDir(name));)
        if (kind == 1 && has_ext(name, ext) && index-- == 0) found = true;
    FS_CloseDir();
    if (found) tfp_snprintf(result, kPathLen, "%s%s", prefix, name);
    return found;
}

void model_path(char* path, int n) { tfp_snprintf(path, kPathLen, "models/model%d.ini", n); }

// "modelN.ini" as N (1..255), else 0.
int model_number(const char* name) {
    if (!ini_prefix(name, "model") || !has_ext(name, ".ini") || name[5] == '0') return 0;
    int n = 0;
    const char* p = name + 5;
    for (; *p >= '0' && *p <= '9' && n <= kMaxEntries; ++p) n = n * 10 + (*p - '0');
    return p == name + 5 || *p != '.' || n > kMaxEntries ? 0 : n;
}

// Models 1, 2, ... up to the first missing file, at most 255; one pass over
// the folder rather than an open per model, each of which scans it anew.
int model_count() {
    u8 present[(kMaxEntries + 8) / 8] = {};
    char name[kNameLen];
    if (!FS_OpenDir("models")) return 0;
    for (int kind; (kind = FS_ReadDir(name));) {
        CLOCK_ResetWatchdog();
        const int n = kind == 1 ? model_number(name) : 0;
        if (n) present[n / 8] = static_cast<u8>(present[n / 8] | 1 << (n % 8));
    }
    FS_CloseDir();
    int n = 0;
    while (n < kMaxEntries && (present[(n + 1) / 8] & 1 << ((n + 1) % 8))) ++n;
    return n;
}

int name_handler(void* user, const char* section, const char* name, const char* value) {
    if (section[0] || !(ini_eq(name, "name") || ini_eq(name, "template"))) return 1;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d: %s", *static_cast<int*>(user), value);
    return -1;
}

const char* name_from_file(const char* path, int n) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d: NONE", n);
    CONFIG_IniParse(path, name_handler, &n);
    return tempstring;
}

const char* model_text(int n) {
    if (n != CONFIG_GetCurrentModel()) {
        char path[kPathLen];
        model_path(path, n);
        return name_from_file(path, n);
    }
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d: %s%s", n, Model.name,
                 CONFIG_IsModelChanged() ? " (unsaved)" : "");
    return tempstring;
}

const char* file_text(const char* dir, const char* ext, int index, int n, bool name_only) {
    char path[kPathLen];
    char prefixed[kPathLen];
    tfp_snprintf(prefixed, kPathLen, "%s/", dir);
    if (!get_idx_filename(path, dir, ext, index, name_only ? "" : prefixed)) return "Unknown";
    if (!name_only) return name_from_file(path, n);
    strlcpy(tempstring, path, TEMPSTRING_SIZE);
    return tempstring;
}

// A model's layout on the layout list: its name and "(M)".
const char* layout_model_text(int row) {
    char path[kPathLen];
    model_path(path, row + 1 - mp().layout_count);
    name_from_file(path, row + 1);
    const size_t len = strlen(tempstring);
    tfp_snprintf(tempstring + len, TEMPSTRING_SIZE - len, "(M)");
    return tempstring;
}

const char* read_entry(int row) {
    switch (mp().mode) {
        case LOAD_MODEL:
        case LOAD_COPY: return model_text(row + 1);
        case LOAD_TEMPLATE: return file_text("template", ".ini", row, row + 1, false);
        case LOAD_ICON: return row ? file_text("modelico", ".bmp", row - 1, row, true) : "Default";
        default:
            if (row < mp().layout_count) return file_text("layout", ".ini", row, row + 1, false);
            return layout_model_text(row);
    }
}

// Rows read from files are kept while they are on screen: a scroll step
// then reads only the row that came in.
const char* entry_text(guiObject_t*, const void* data) {
    const int row = static_cast<int>(reinterpret_cast<intptr_t>(data));
    const bool current = mp().mode <= LOAD_COPY && row + 1 == CONFIG_GetCurrentModel();
    if (current) return model_text(row + 1);
    const int slot = row % PAGE_ROWS;
    char* cached = mp().names[slot];
    if (mp().cached_row[slot] != row + 1) {
        strlcpy(cached, read_entry(row), sizeof mp().names[slot]);
        mp().cached_row[slot] = static_cast<u8>(row + 1);
    }
    return cached;
}

// The icon of a row: the type's default for row 0, else the file, kept.
const char* row_icon(int row) {
    if (!row) return CONFIG_GetIcon(static_cast<ModelType>(mp().modeltype));
    char path[kPathLen];
    if (!get_idx_filename(path, "modelico", ".bmp", row - 1, "")) return CONFIG_GetIcon(Model.type);
    CONFIG_ParseIconName(mp().iconstr, path);
    return mp().iconstr;
}

void icon_follows_selection(guiObject_t* obj) {
    if (!obj || obj->Type != Label || mp().mode != LOAD_ICON) return;
    const int row = static_cast<int>(reinterpret_cast<intptr_t>(reinterpret_cast<guiLabel_t*>(obj)->cb_data));
    GUI_ReplaceImage(&gui_objs.u.loadsave.image, row_icon(row), 0, 0);
}

void load_model(int n) {
    if (n == CONFIG_GetCurrentModel()) return;
    CONFIG_SaveModelIfNeeded();
    PROTOCOL_DeInit();
    CONFIG_ReadModel(static_cast<u8>(n));
    CONFIG_SaveTxIfNeeded();
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}

// Reading a model clears the record first, so the protocol must not run
// while it is read (its callback would see a cleared record).
void copy_model(int n) {
    PROTOCOL_DeInit();
    CONFIG_WriteModel(static_cast<u8>(n));
    CONFIG_ReadModel(static_cast<u8>(n));
    CONFIG_SaveTxIfNeeded();
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}

// A template may name another protocol, whose image then loads.
void apply_template(int row) {
    char name[kPathLen];
    if (!get_idx_filename(name, "template", ".ini", row, "")) return;
    PROTOCOL_DeInit();
    CONFIG_ReadTemplate(name);
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
}

void apply_layout(int row, int layout_count) {
    char path[kPathLen];
    if (row < layout_count) {
        if (!get_idx_filename(path, "layout", ".ini", row, "layout/")) return;
    } else {
        model_path(path, row + 1 - layout_count);
    }
    CONFIG_ReadLayout(path);
}

void apply(int mode, int row, const char* icon, int layout_count) {
    switch (mode) {
        case LOAD_MODEL: load_model(row + 1); break;
        case LOAD_COPY: copy_model(row + 1); break;
        case LOAD_TEMPLATE: apply_template(row); break;
        case LOAD_ICON: strlcpy(Model.icon, row ? icon : "", sizeof Model.icon); break;
        default: apply_layout(row, layout_count); break;
    }
}

// The page closes first, so that a warning the action raises (a missing
// protocol module) opens over the page that opened this one; that page is
// then built again over the changed model unless the warning holds it.
void press_entry(guiObject_t*, s8 press_type, const void* data) {
    if (press_type != -1) return;
    const int row = static_cast<int>(reinterpret_cast<intptr_t>(data));
    const int mode = mp().mode;
    const int layout_count = mp().layout_count;
    char icon[MODEL_NAME_LEN];
    strlcpy(icon, mp().iconstr, sizeof icon);
    PAGE_Pop();
    apply(mode, row, icon, layout_count);
    if (!PAGE_DialogVisible()) PAGE_ChangeByID(PAGE_GetID(), 0);
}

int row_cb(int absrow, int relrow, int y, void*) {
    loadsave_obj& o = gui_objs.u.loadsave;
    const u16 width = mp().mode == LOAD_ICON ? 22 : 24;
    GUI_CreateLabelBox(&o.label[relrow], 0, static_cast<u16>(y), width, 1, &Display.font[LABEL_STYLE_MENU],
                       entry_text, press_entry, reinterpret_cast<const void*>(static_cast<intptr_t>(absrow)));
    return 1;
}

// The entries and the row first selected.
int count_entries(int mode, int* selected) {
    int pos = 0;
    *selected = 0;
    switch (mode) {
        case LOAD_MODEL:
        case LOAD_COPY:
            *selected = CONFIG_GetCurrentModel() ? CONFIG_GetCurrentModel() - 1 : 0;
            return model_count();
        case LOAD_TEMPLATE: return count_files("template", ".ini", nullptr, &pos);
        case LOAD_ICON: {
            const char* icon = Model.icon;
            const char* slash = strrchr(icon, '/');
            const int files = count_files("modelico", ".bmp", icon[0] ? (slash ? slash + 1 : icon) : nullptr, &pos);
            *selected = pos;
            return files + 1;
        }
        default: {
            mp().layout_count = static_cast<u8>(count_files("layout", ".ini", "default.ini", &pos));
            *selected = pos ? pos - 1 : 0;
            const int total = mp().layout_count + model_count();
            return total < kMaxEntries ? total : kMaxEntries;
        }
    }
}
}  // namespace

void PAGE_LoadSaveInit(int mode) {
    loadsave_obj& o = gui_objs.u.loadsave;
    memset(&mp(), 0, sizeof mp());
    mp().mode = static_cast<u8>(mode);
    mp().modeltype = Model.type;
    PAGE_SetModal(0);
    PAGE_ShowHeader(mode == LOAD_COPY ? "Press ENT to copy to" : "Press ENT to load");
    int selected = 0;
    mp().total = static_cast<u8>(count_entries(mode, &selected));
    if (selected >= mp().total) selected = mp().total ? mp().total - 1 : 0;
    const u16 width = mode == LOAD_ICON ? 22 : 24;
    GUI_CreateScrollable(&o.scrollable, 0, 1, width, 11, 1, mp().total, row_cb, nullptr, nullptr, nullptr);
    if (mode == LOAD_ICON)
        GUI_CreateImageOffset(&o.image, 22, 1, 2, 2, 0, 0, row_icon(selected), nullptr, nullptr);
    GUI_SelectionNotify(icon_follows_selection);
    if (mp().total) GUI_SetSelected(GUI_ShowScrollableRowCol(&o.scrollable, selected, 0));
}

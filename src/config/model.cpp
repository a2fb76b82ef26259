// The model record: loading, saving when its CRC-32 changed, resetting,
// templates, layouts and icons.
#include "config/model.h"

#include <string.h>

#include "config/ini.h"
#include "config/language.h"
#include "config/model_file.h"
#include "config/model_names.h"
#include "config/tx.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "pages/text/main_elements.h"
#include "protocol/protocol.h"
#include "remap_channels.h"
#include "target/tx/tazu/common/ppmin.h"
#include "timer.h"

// Holds the model in use as one record and moves it between RAM and text files. A load clears the
// record, sets defaults, lets the INI handler overwrite fields key by key, settles what depends on
// several keys and then takes a CRC over all bytes. Saving compares a fresh CRC with that one and
// writes only on a difference. Templates and layouts run through the same parser but replace part
// of the record and leave the stored CRC alone, so loading one into a finished model counts as an
// edit when it alters a byte.
struct Model Model;

namespace {
u32 crc32;
constexpr int kPathLen = 32;
constexpr const char* kIcons[3] = {"modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp"};

u32 model_crc() { return Crc(&Model, sizeof(Model)); }

void model_path(char* path, u8 model_num) {
    if (model_num) tfp_snprintf(path, kPathLen, "models/model%d.ini", model_num);
    else tfp_snprintf(path, kPathLen, "models/default.ini");
}

void default_name(u8 model_num) { tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", model_num); }

void set_defaults() {
    Model.mixer_mode = MIXER_ADVANCED;
    for (u8& mix : Model.swashmix) mix = 60;
    for (struct Mixer& m : Model.mixers) clear_mixer(m);
    for (struct Limit& l : Model.limits) MIXER_SetDefaultLimit(&l);
    for (struct Trim& t : Model.trims) t.step = 1;
    for (s8& m : Model.ppm_map) m = -1;
    Model.ppmin_centerpw = 1500;
    Model.ppmin_deltapw = 400;
}

int parse_model_file(const char* path, ModelReadState* state) {
    *state = {};
    return CONFIG_IniParse(path, model_ini_handler, state);
}
}  // namespace

void clear_mixer(struct Mixer& m) {
    m = Mixer{};
    // Keys a mixer section leaves out keep these values: 100 percent and trim applied.
    m.scalar = 100;
    m.flags = MIXER_APPLY_TRIM;
}

void clear_model(u8 full) {
    if (full) {
        memset(&Model, 0, sizeof(Model));
    } else {
        memset(Model.mixers, 0, sizeof(Model.mixers));
        memset(Model.templates, 0, sizeof(Model.templates));
        memset(Model.trims, 0, sizeof(Model.trims));
        Model.swash_type = SWASH_TYPE_NONE;
        Model.swash_invert = 0;
    }
    // Runs after a partial clear too, so a template also resets mixer mode, swash mix, limits and
    // PPM pulse widths, while name, protocol and timers stay.
    set_defaults();
}

u8 CONFIG_ReadModel(u8 model_num) {
    Transmitter.current_model = model_num;
    crc32 = 0;
    clear_model(1);
    char path[kPathLen];
    model_path(path, model_num);
    ModelReadState state;
    parse_model_file(path, &state);
    // The first slot tells enough, as elements are read into the lowest free slot: if it is empty,
    // the model file brought no layout.
    if (!ELEM_USED(Model.pagecfg2.elem[0])) CONFIG_ReadLayout("layout/default.ini");
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) Model.tx_power = TXPOWER_150mW;
    MIXER_SetMixers(nullptr, 0);
    if (state.auto_map) RemapChannelsForProtocol(EATRG0);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    // Before the snapshot: rewriting the function lines of a standard model
    // is no edit, and an unedited model is not written back.
    STDMIXER_Preset();
    crc32 = model_crc();
    // After the snapshot: a model without a stored name is written back with one.
    if (!Model.name[0]) default_name(model_num);
    if (Model.ppmin_mode) PPMin_Start();
    else PPMin_Stop();
    return 1;
}

u8 CONFIG_WriteModel(u8 model_num) {
    char path[kPathLen];
    model_path(path, model_num);
    CONFIG_EnableLanguage(0);
    const u8 saved = ini_save(path, write_model);
    CONFIG_EnableLanguage(1);
    return saved;
}

u8 CONFIG_IsModelChanged(void) { return model_crc() != crc32; }

u8 CONFIG_SaveModelIfNeeded(void) {
    const u32 crc = model_crc();
    if (crc == crc32) return 1;
    // Stored first: a failed write is not retried until the model changes.
    crc32 = crc;
    return CONFIG_WriteModel(Transmitter.current_model);
}

void CONFIG_ResetModel(void) {
    const u8 model_num = Transmitter.current_model;
    // Done while Model.protocol still names the old protocol; the read below overwrites it.
    PROTOCOL_DeInit();
    CONFIG_ReadModel(0);
    // The read made 0 the current model; without this the next save would go to
    // models/default.ini.
    Transmitter.current_model = model_num;
    default_name(model_num);
}

u8 CONFIG_ReadTemplate(const char* filename) {
    // Clearing comes before the parse, so after a 0 return the old mixers, trims and templates are
    // already gone.
    clear_model(0);
    char path[kPathLen];
    tfp_snprintf(path, kPathLen, "template/%s", filename);
    ModelReadState state;
    if (parse_model_file(path, &state) != 0) return 0;
    if (state.auto_map) RemapChannelsForProtocol(EATRG0);
    MIXER_RegisterTrimButtons();
    STDMIXER_Preset();
    if (Model.mixer_mode == MIXER_STANDARD) STDMIXER_SetChannelOrderByProtocol();
    return 1;
}

u8 CONFIG_ReadLayout(const char* filename) {
    // read_element only fills free slots, so the old elements must go first.
    memset(&Model.pagecfg2, 0, sizeof(Model.pagecfg2));
    return CONFIG_IniParse(filename, layout_ini_handler, nullptr) == 0;
}

u8 CONFIG_GetCurrentModel(void) { return Transmitter.current_model; }

const char* CONFIG_GetIcon(ModelType type) { return kIcons[type < 3 ? type : 0]; }

const char* CONFIG_GetCurrentIcon(void) {
    if (!Model.icon[0]) return CONFIG_GetIcon(Model.type);
    return fexists(Model.icon) ? Model.icon : "media/noicon.bmp";
}

void CONFIG_ParseIconName(char* dest, const char* value) {
    constexpr char kDir[] = "modelico/";
    constexpr size_t kDirLen = sizeof kDir - 1;
    strlcpy(dest, kDir, MODEL_NAME_LEN);
    // The 9 characters of the directory leave 15 of the 24 bytes: a file name of up to 14 bytes
    // and the null.
    utf8_strlcpy(dest + kDirLen, value, MODEL_NAME_LEN - kDirLen);
}

ModelType CONFIG_ParseModelType(const char* value) {
    const int type = text_index(MODELTYPE_NAMES, value, false);
    return type < 0 ? MODELTYPE_HELI : static_cast<ModelType>(type);
}

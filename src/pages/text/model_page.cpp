// Model setup: file actions, name, icon, type, power, trainer, video,
// protocol and binding, fixed id, channel count and mixer mode.
#include <string.h>

#include "config/ini.h"
#include "config/model.h"
#include "config/model_names.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "protocol/protocol.h"
#include "remap_channels.h"
#include "target/tx/tazu/common/ppmin.h"

namespace {
constexpr int kRows = 11;
// Index of the untitled entry in kModelRows, which row_cb builds by hand as two plates; a row
// added above it moves this number too.
constexpr int kProtocolRow = 7;
constexpr int kNameKeys = 20;
constexpr u32 kNoneId = 999999;

model_page& mp() { return pagemem.u.model_page; }
model_obj& objs() { return gui_objs.u.model; }

// The position in kActions is handed to the load page as its mode, so the first three entries must
// follow the order of the LOAD_ values below LOAD_ICON. Reset, the last, is carried out by
// file_press itself.
const char* file_cb(guiObject_t*, int dir, void*) {
    static const char* const kActions[] = {"Load...", "Copy To...", "Template..", "Reset"};
    u8 changed;
    return ROW_Choice(&mp().file_action, dir, kActions, 4, &changed);
}

void file_press(guiObject_t*, void*) {
    if (mp().file_action < LOAD_ICON) {
        PAGE_PushByID(PAGEID_LOADSAVE, mp().file_action);
        return;
    }
    CONFIG_ResetModel();
    CONFIG_SaveModelIfNeeded();
    MIXER_Init();
    MIXER_CalcChannels();
    PROTOCOL_Init(0);
    // Building the page again clears its state, so the File row goes back to "Load...".
    PAGE_ChangeByID(PAGEID_MODEL, 0);
}

// Leaving a keyboard builds the page afresh.
void close_keyboard() {
    GUI_RemoveObj(&objs().keyboard.header);
    PAGE_SetModal(0);
    PAGE_SetScrollable(nullptr, nullptr);  // keeps the row saved when the keyboard opened
    PAGE_ChangeByID(PAGEID_MODEL, 0);
}

// open_keyboard sets kb_result to 1, so a zero here means the entry was cancelled and the model
// keeps its name. The text has to be copied before close_keyboard, because the rebuild it asks for
// clears mp().
void name_done(guiObject_t*, void*) {
    if (mp().kb_result) {
        strlcpy(Model.name, mp().text, sizeof Model.name);
        CONFIG_SaveModelIfNeeded();
    }
    close_keyboard();
}

void fixed_id_done(guiObject_t*, void*) {
    if (mp().kb_result) {
        // The keyboard keeps the digits within the protocol's largest id.
        Model.fixed_id = static_cast<u32>(ini_atoi(mp().text));
        PROTOCOL_ChangedID();
    }
    close_keyboard();
}

// The caller fills mp().text first, as the keyboard edits that buffer in place. The row position
// is saved while the list still exists; after that the widgets go, and mp() stays untouched until
// one of the done callbacks has read it.
void open_keyboard(KeyboardType type, s32 max, void (*done)(guiObject_t*, void*)) {
    PAGE_SaveCurrentPos();
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    mp().kb_result = 1;
    GUI_CreateKeyboard(&objs().keyboard, type, mp().text, max, done, &mp().kb_result);
}

const char* name_cb(guiObject_t*, int, void*) { return ROW_Fit(Model.name, 9); }

void name_press(guiObject_t*, void*) {
    // Copies at most 20 characters and the terminator, which fits the 24 bytes of text.
    strlcpy(mp().text, Model.name, kNameKeys + 1);
    open_keyboard(KEYBOARD_ALPHA, kNameKeys, name_done);
}

const char* icon_cb(guiObject_t*, int, void*) {
    if (!Model.icon[0]) return "Default";
    const char* slash = strrchr(Model.icon, '/');
    strlcpy(tempstring, slash ? slash + 1 : Model.icon, TEMPSTRING_SIZE);
    char* dot = strrchr(tempstring, '.');
    if (dot) *dot = 0;
    return ROW_Fit(tempstring, 9);
}

void icon_press(guiObject_t*, void*) { PAGE_PushByID(PAGEID_LOADSAVE, LOAD_ICON); }

const char* type_cb(guiObject_t*, int dir, void*) {
    static const char* const kTypes[] = {"Heli", "Plane", "Multi"};
    u8 type = Model.type, changed;
    const char* text = ROW_Choice(&type, dir, kTypes, 3, &changed);
    if (changed) {
        Model.type = static_cast<ModelType>(type);
        // mixer_mode_cb offers Standard to helicopters alone, so any other type is moved to the
        // advanced mixer here; the redraw then brings the Mixer GUI row in line.
        if (type != MODELTYPE_HELI) Model.mixer_mode = MIXER_ADVANCED;
        GUI_RedrawAllObjects();
    }
    return text;
}

void type_press(guiObject_t*, void*) {
    if (Model.type == MODELTYPE_HELI) PAGE_PushByID(PAGEID_TYPECFG, 0);
}

const char* power_cb(guiObject_t*, int dir, void*) {
    if (!PROTOCOL_HasPowerAmp(Model.protocol)) return "Default";
    const int levels = radio_power_levels(Model.radio);
    if (!levels) return "Default";
    u8 changed;
    // The result is stored on a plain draw as well as on a key press. With 4 levels the range is 0
    // to 3.
    Model.tx_power = static_cast<TxPower>(ROW_Step(Model.tx_power, 0, levels - 1, dir, &changed));
    return radio_tx_power_val(Model.radio, Model.tx_power);
}

// Expects a mode that differs from the present one, as trainer_cb ensures: from None the input
// starts, to None it stops, and between two active modes it keeps running while the map changes.
void set_trainer_mode(u8 mode) {
    const u8 old = Model.ppmin_mode;
    Model.ppmin_mode = static_cast<PPMInMode>(mode);
    if (!old) PPMin_Start();
    else if (!mode) PPMin_Stop();
    // With 6 model channels, Channel mode maps inputs 0-5 to 0-5 and the rest to -1. Stick mode
    // maps the first four to 1-4 and the rest to -1. Other modes leave the map as it was.
    if (mode == PPM_IN_TRAIN1)
        for (int i = 0; i < MAX_PPM_IN_CHANNELS; ++i) Model.ppm_map[i] = static_cast<s8>(i < Model.num_channels ? i : -1);
    else if (mode == PPM_IN_TRAIN2)
        for (int i = 0; i < MAX_PPM_IN_CHANNELS; ++i) Model.ppm_map[i] = static_cast<s8>(i < 4 ? i + 1 : -1);
}

const char* trainer_cb(guiObject_t*, int dir, void*) {
    static const char* const kModes[] = {"None", "Channel", "Stick", "Extend"};
    u8 mode = Model.ppmin_mode, changed;
    const char* text = ROW_Choice(&mode, dir, kModes, 4, &changed);
    if (changed) set_trainer_mode(mode);
    return text;
}

void trainer_press(guiObject_t*, void*) {
    if (Model.ppmin_mode) PAGE_PushByID(PAGEID_TRAINCFG, 0);
}

const char* video_cb(guiObject_t*, int, void*) { return "Setup"; }
void video_press(guiObject_t*, void*) { PAGE_PushByID(PAGEID_VIDEOCFG, 0); }

void change_protocol(u8 protocol) {
    // Fetched while Model.protocol still names the old protocol; the remap at the end needs the
    // order the mixers were built for.
    const u8* old_map = PROTOCOL_GetChannelMap();
    PROTOCOL_DeInit();
    Model.protocol = protocol;
    Model.radio = PROTOCOL_GetRadio(protocol);
    const int levels = radio_power_levels(Model.radio);
    // Starts at the radio's highest level, so 8 levels give index 7; a radio that reports none
    // gets the 150 mW value.
    Model.tx_power = static_cast<TxPower>(levels ? levels - 1 : TXPOWER_150mW);
    // The new protocol has to be loaded before its default channel count is asked for and the
    // channel order is adapted.
    PROTOCOL_Load(1);
    Model.num_channels = static_cast<u8>(PROTOCOL_DefaultNumChannels());
    memset(Model.proto_opts, 0, sizeof Model.proto_opts);
    if (Model.mixer_mode == MIXER_STANDARD) STDMIXER_SetChannelOrderByProtocol();
    else RemapChannelsForProtocol(old_map);
    GUI_RedrawAllObjects();
}

const char* protocol_cb(guiObject_t*, int dir, void*) {
    u8 changed;
    const u8 protocol = static_cast<u8>(ROW_Step(Model.protocol, 0, PROTOCOL_COUNT - 1, dir, &changed));
    if (changed) change_protocol(protocol);
    if (!Model.protocol) return "None";
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%s", PROTOCOL_HasModule(Model.protocol) ? "" : "*",
                 PROTOCOL_GetName(Model.protocol));
    return tempstring;
}

// A protocol with an options page of its own takes precedence over the generic one; with neither,
// ENT does nothing.
void protocol_press(guiObject_t*, void*) {
    const int own = PROTOCOL_OptionsPage();
    if (own) PAGE_PushByID(static_cast<PageID>(own), 0);
    else if (PROTOCOL_GetOptions()) PAGE_PushByID(PAGEID_PROTOCFG, 0);
}

const char* bind_cb(guiObject_t*, int, void*) { return PROTOCOL_AutoBindEnabled() ? "Re-Init" : "Bind"; }

void bind_press(guiObject_t*, void*) {
    if (PROTOCOL_AutoBindEnabled()) {
        PROTOCOL_Init(0);
    } else {
        PROTOCOL_Bind();
        GUI_RedrawAllObjects();
    }
}

// An id of 0 means none is set. It reads "None" when the protocol's largest id is exactly kNoneId,
// otherwise "0".
const char* fixed_id_cb(guiObject_t*, int, void*) {
    if (!Model.fixed_id) return PROTOCOL_MaximumID() == kNoneId ? "None" : "0";
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%u", static_cast<unsigned>(Model.fixed_id));
    return tempstring;
}

void fixed_id_press(guiObject_t*, void*) {
    const u32 max = PROTOCOL_MaximumID();
    // Typing starts from the stored id, else from the id in use. If both are 0, the field holds
    // "0" for a limit below kNoneId and is empty otherwise.
    u32 start = Model.fixed_id ? Model.fixed_id : PROTOCOL_CurrentID();
    if (start) tfp_snprintf(mp().text, sizeof mp().text, "%u", static_cast<unsigned>(start));
    else strlcpy(mp().text, max < kNoneId ? "0" : "", sizeof mp().text);
    // The keyboard takes a signed limit, so a largest id of 0xffffffff is passed as 2147483647
    // rather than turning negative.
    open_keyboard(KEYBOARD_NUM, static_cast<s32>(max > 0x7fffffff ? 0x7fffffff : max), fixed_id_done);
}

const char* channels_cb(guiObject_t*, int dir, void*) {
    u8 changed;
    const int max = PROTOCOL_NumChannels();
    // A protocol that reports no channels still leaves the range 1 to 1, so the count cannot
    // become 0.
    Model.num_channels = static_cast<u8>(ROW_Step(Model.num_channels, 1, max > 0 ? max : 1, dir, &changed));
    return ROW_Number(Model.num_channels);
}

const char* mixer_mode_cb(guiObject_t*, int dir, void*) {
    static const char* const kModes[] = {"Advanced", "Standard"};
    u8 mode = Model.mixer_mode == MIXER_STANDARD, changed;
    // This is the number of choices, not the last index: 2 for a helicopter, 1 otherwise, which
    // leaves just Advanced.
    const u8 last = Model.type == MODELTYPE_HELI ? 2 : 1;
    const char* text = ROW_Choice(&mode, dir, kModes, last, &changed);
    if (changed) {
        Model.mixer_mode = mode ? MIXER_STANDARD : MIXER_ADVANCED;
        if (mode) STDMIXER_SetChannelOrderByProtocol();
    }
    return text;
}

const RowDesc kModelRows[kRows] = {
    {"File", file_cb, file_press},
    {"Model name", name_cb, name_press},
    {"Icon", icon_cb, icon_press},
    {"Model type", type_cb, type_press},
    {"Tx power", power_cb, nullptr},
    {"PPM In", trainer_cb, trainer_press},
    {"Video", video_cb, video_press},
    {nullptr, protocol_cb, protocol_press},
    {"Fixed ID", fixed_id_cb, fixed_id_press},
    {"# Channels", channels_cb, nullptr},
    {"Mixer GUI", mixer_mode_cb, nullptr},
};

// Returns how many selectable plates the row holds. The protocol row has two, and a single bind
// widget is enough because no other row uses it.
int row_cb(int absrow, int relrow, int y, void*) {
    model_obj& o = objs();
    if (absrow != kProtocolRow) {
        ROW_Build(kModelRows[absrow], &o.label[relrow], &o.value[relrow], y, nullptr);
        return 1;
    }
    GUI_CreateTextSelectPlate(&o.value[relrow], 1, static_cast<u16>(y), 11, 1, &Display.font[LABEL_STYLE_TEXTSEL],
                              protocol_press, protocol_cb, nullptr);
    GUI_CreateTextSelectPlate(&o.bind, 14, static_cast<u16>(y), 9, 1, &Display.font[LABEL_STYLE_TEXTSEL],
                              bind_press, bind_cb, nullptr);
    return 2;
}

// Kept outside pagemem, whose union other pages reuse and which PAGE_ModelInit clears, so the list
// can reopen where it was left.
u16 position;
}  // namespace

void PAGE_ModelInit(int) {
    memset(&mp(), 0, sizeof mp());
    PAGE_SetModal(0);
    PAGE_ShowHeader("Model setup");
    ROW_CreateList(&objs().scrollable, kRows, row_cb, nullptr, nullptr, &position);
}

// The two pools every page builds in: `gui_objs` holds the widgets of the
// page on screen (and the one common dialog), `pagemem` the page's state.
// Each page adds its member to the unions as it lands.
#pragma once
#include "common.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "inputs.h"
#include "mixer_standard.h"
#include "rftools.h"
#include "telemetry.h"

constexpr int PAGE_ROWS = 11;  // list lines under the header

struct menu_obj {
    guiLabel_t idx[PAGE_ROWS];
    guiLabel_t name[PAGE_ROWS];
    guiScrollable_t scrollable;
};

constexpr int VERSION_LINES = 3;  // 63 characters on 24 columns

struct splash_obj {
    guiLabel_t name;
    guiLabel_t version[VERSION_LINES];
};

struct loadsave_obj {
    guiLabel_t label[PAGE_ROWS];
    guiScrollable_t scrollable;
    guiImage_t image;
};

// A page of labelled rows (rows.h).
struct rows_obj {
    guiLabel_t label[PAGE_ROWS];
    guiTextSelect_t value[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct model_obj {
    guiLabel_t label[PAGE_ROWS];
    guiTextSelect_t value[PAGE_ROWS];
    guiTextSelect_t bind;
    guiScrollable_t scrollable;
    guiKeyboard_t keyboard;
};

union mainpage_elem {
    guiLabel_t label;
    guiBarGraph_t bar;
    guiImage_t image;
};

struct mainpage_obj {
    guiLabel_t name;
    mainpage_elem elem[NUM_ELEMS];
};

struct mainconfig_obj {
    union {
        guiLabel_t label;
        guiButton_t button;
    } first[PAGE_ROWS];
    guiTextSelect_t value[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct range_obj {
    guiLabel_t label;
};

struct tx_obj {
    guiLabel_t title[PAGE_ROWS];
    guiLabel_t label[PAGE_ROWS];
    union {
        guiButton_t but;
        guiTextSelect_t ts;
    } value[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct calibrate_obj {
    guiLabel_t msg;
    guiLabel_t msg1;  // the radio's state
};

constexpr int CHANTEST_ROWS = PAGE_ROWS;
struct chantest_obj {
    guiLabel_t chan[2 * CHANTEST_ROWS];
    guiLabel_t value[2 * CHANTEST_ROWS];
    guiLabel_t page;
    guiScrollable_t scrollable;
};

struct stdchan_obj {
    guiLabel_t name[PAGE_ROWS];
    guiTextSelect_t value[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct stdtravel_obj {
    guiLabel_t dnlbl, uplbl;
    guiLabel_t chan[PAGE_ROWS];
    guiTextSelect_t dn[PAGE_ROWS];
    guiTextSelect_t up[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct stdthold_obj {
    guiLabel_t enlbl;
    guiTextSelect_t en;
    guiLabel_t valuelbl;
    guiTextSelect_t value;
};

struct stdswash_obj {
    guiTextSelect_t type;
    guiLabel_t lbl[3];
    guiTextSelect_t mix[3];
};

struct stdswitch_obj {
    guiLabel_t name[PAGE_ROWS];
    guiTextSelect_t value[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct stdgyro_obj {
    guiLabel_t chanlbl;
    guiTextSelect_t chan;
    guiLabel_t gyrolbl[3];
    guiTextSelect_t gyro[3];
};

struct stdcurve_obj {
    guiLabel_t title;
    guiRect_t rect;
    guiTextSelect_t mode;
    guiTextSelect_t hold;
    guiLabel_t vallbl[9];
    guiTextSelect_t val[9];
};

struct stddrexp_obj {
    guiRect_t rect;
    guiTextSelect_t type;
    guiLabel_t label[5];
    guiTextSelect_t value1[5];  // rate
    guiTextSelect_t value2[5];  // expo
    guiScrollable_t scrollable;
};

// The one message a standard page shows for a model that does not fit.
struct stdmsg_obj {
    guiLabel_t msg;
};

struct timer_obj {
    guiLabel_t name;
    guiTextSelect_t type;
    guiLabel_t switchlbl;
    guiTextSelect_t src;
    guiLabel_t startlbl;
    guiTextSelect_t start;
    guiLabel_t resetlbl;
    guiTextSelect_t resetsrc;
    guiLabel_t resetpermlbl;
    guiButton_t resetperm;
    guiScrollable_t scrollable;
};

struct trim_obj {
    guiLabel_t inputlbl, steplbl, trimposlbl;
    guiButton_t src[PAGE_ROWS];
    guiTextSelect_t item[PAGE_ROWS];
    guiLabel_t name[PAGE_ROWS];
    guiScrollable_t scrollable;
};

struct trim2_obj {
    guiLabel_t header;
    guiButton_t save;
    guiLabel_t label[5];
    guiTextSelect_t value[5];
    guiScrollable_t scrollable;
};

struct usb_obj {
    guiLabel_t label;
};

struct datalog_obj {
    guiLabel_t remaining;
    guiLabel_t label[PAGE_ROWS];
    union {
        guiHeader header;
        guiButton_t but;
        guiTextSelect_t ts;
    } col2[PAGE_ROWS];
    guiScrollable_t scrollable;
};

// The six alarms all fit the screen: one row each.
struct telemcfg_obj {
    guiLabel_t msg;
    guiLabel_t idx[NUM_TELEM_ALARMS];
    guiTextSelect_t name[NUM_TELEM_ALARMS];
    guiTextSelect_t gtlt[NUM_TELEM_ALARMS];
    guiTextSelect_t value[NUM_TELEM_ALARMS];
    guiScrollable_t scrollable;
};

// The telemetry monitor: the header line's items and one box per item of
// the screen's list (item k in box[k]), as many as its longest screen has.
constexpr int TELEMMON_HEADER_ITEMS = 4;
constexpr int TELEMMON_ITEMS = 20;
struct telemtest_obj {
    guiLabel_t msg;
    guiLabel_t header[TELEMMON_HEADER_ITEMS];
    guiLabel_t box[TELEMMON_ITEMS];
    guiScrollable_t scrollable;
};

struct about_obj {
    guiLabel_t web, title, version[VERSION_LINES];
};

struct xn297dump_obj {
    guiTextSelect_t mode, channel, len;
    guiLabel_t packet[XN297DUMP_MAX_PACKET / 8];  // 8 bytes a row
    guiLabel_t status;
};

constexpr int REORDER_ROWS = 10;  // items shown under the two lines of controls
struct reorder_obj {
    guiButton_t up, down, save, copy, insert, remove;
    guiTextSelect_t item_sel, copy_sel;
    guiLabel_t item[REORDER_ROWS];
};

struct advmixer_obj {
    guiButton_t name[PAGE_ROWS];
    guiButton_t tmpl[PAGE_ROWS];
    guiLabel_t src[PAGE_ROWS];
    guiScrollable_t scrollable;
    guiKeyboard_t keyboard;
};

struct advlimit_obj {
    guiLabel_t title;
    guiButton_t revert;
    rows_obj rows;
};

constexpr int NUM_TOGGLE_POSITIONS = 3;  // of a switch, each with its icon
struct toggleselect_obj {
    guiButton_t revert;
    guiLabel_t position[NUM_TOGGLE_POSITIONS];
    guiLabel_t icon[NUM_TOGGLE_POSITIONS];
    guiScrollable_t scrollable;  // the icons to choose from
};

struct lang_obj {
    guiLabel_t name[PAGE_ROWS];
    guiScrollable_t scrollable;
};

// The template editor: its header, up to nine rows (a rate row starts with
// its link button), the channel's bar and the line's graph.
constexpr int MIXTEMPL_ROWS = 9;
struct advmixcfg_obj {
    guiLabel_t chan;
    guiTextSelect_t tmpl;
    guiButton_t save;
    union {
        guiLabel_t label;
        guiButton_t button;
    } first[MIXTEMPL_ROWS];
    guiTextSelect_t value[MIXTEMPL_ROWS];
    guiBarGraph_t bar;
    guiXYGraph_t graph;
};

// The curve editor: the curve's name, Save, up to three rows and the graph.
struct advcurve_obj {
    guiTextSelect_t name;
    guiButton_t save;
    guiLabel_t label[3];
    guiTextSelect_t value[3];
    guiXYGraph_t graph;
};

struct _gui_objs {
    guiDialog_t dialog;
    union {
        menu_obj menu;
        splash_obj splash;
        loadsave_obj loadsave;
        model_obj model;
        mainpage_obj mainpage;
        mainconfig_obj mainconfig;
        rows_obj rows;
        range_obj range;
        tx_obj tx;
        calibrate_obj calibrate;
        chantest_obj chantest;
        stdchan_obj stdchan;
        stdtravel_obj stdtravel;
        stdthold_obj stdthold;
        stdswash_obj stdswash;
        stdswitch_obj stdswitch;
        stdmsg_obj stdmsg;
        stdgyro_obj stdgyro;
        stdcurve_obj stdcurve;
        stddrexp_obj stddrexp;
        about_obj about;
        timer_obj timer;
        trim_obj trim;
        trim2_obj trim2;
        usb_obj usb;
        datalog_obj datalog;
        telemcfg_obj telemcfg;
        xn297dump_obj xn297dump;
        telemtest_obj telemtest1;
        reorder_obj reorder;
        advmixer_obj advmixer;
        advlimit_obj advlimit;
        toggleselect_obj toggleselect;
        lang_obj lang;
        advmixcfg_obj advmixcfg;
        advcurve_obj advcurve;
    } u;
};
extern struct _gui_objs gui_objs;
// The widget pool's budget on the part (its pointers are 4 bytes there).
static_assert(sizeof(void*) != 4 || sizeof(_gui_objs) <= 2150, "widget pool over 2.1 KB");

struct menu_page {
    unsigned menu_id;
};

struct loadsave_page {
    u8 mode;
    u8 total;         // list entries, at most 255
    u8 layout_count;  // layout files ahead of the models (layout mode)
    u8 modeltype;     // whose default icon row 0 shows
    char iconstr[24];
    u8 cached_row[PAGE_ROWS];  // row + 1 whose text names[] holds, 0 for none
    char names[PAGE_ROWS][24];
};

struct model_page {
    u8 file_action;
    s32 kb_result;
    char text[24];  // the name or fixed id being typed
};

struct main_page {
    s16 battery;          // millivolts shown
    s32 elem[NUM_ELEMS];  // the value each element shows
};

struct layout_page {
    u8 count;               // element rows
    u8 order[NUM_ELEMS];    // the element each row shows
    u8 number[NUM_ELEMS];   // its number within its kind
};

struct range_page {
    int testing;
    TxPower old_power;
};

struct tx_configure_page {
    StickCalibration calibration[INP_HAS_CALIBRATION];  // restored on cancel
};

enum monitor_type : u8 { MONITOR_MIXEROUTPUT, MONITOR_RAWINPUT, MONITOR_BUTTONTEST };
// Every input and every trainer channel can be listed at once.
constexpr int CHANTEST_MAX_ITEMS = NUM_INPUTS + MAX_PPM_IN_CHANNELS;
struct chantest_page {
    monitor_type type;
    u8 num_bars;
    s16 pctvalue[CHANTEST_MAX_ITEMS];  // last shown, percent
};

struct gyrosense_page {
    GyroOutputChannel gyro_output;
    u8 output[3];              // gain in percent per switch position
    struct Mixer* mixer_ptr[3];  // the gyro lines in the model
};

struct timer_page {
    char timer[9];  // the start value as text
};

struct trim_page {
    u8 index;          // the trim being edited
    struct Trim trim;  // its copy until Save
};

// The mixer pages. The standard curve and dual-rate pages point at the
// function's lines. The advanced mixer list keeps the channel order being
// edited and the name of a virtual channel being typed. The template editor
// works on copies of one channel's lines until it saves them, and keeps them
// while the curve editor or the reorder dialog is stacked over it.
constexpr int NUM_COMPLEX_MIXERS = 10;  // lines the template editor holds
struct curve_edit {
    struct Curve curve;    // the copy being edited
    struct Curve* edited;  // where Save puts it
    u8 pointnum;           // the point, or 0 Symmetric / 1 Pos / 2 Neg
    u8 reverse;            // the line's source is inverted: the graph is mirrored
};
struct mixer_page {
    struct Mixer* mixer_ptr[4];  // the standard pages' lines
    struct Mixer* cur_mixer;     // the line shown
    u8 list[NUM_DESTINATIONS + 1];  // the reorder dialog's, with its terminating 0
    s32 kb_result;                  // the virtual channel renamed + 1, 0 on EXIT
    char kb_text[VIRT_NAME_LEN];
    struct Mixer mixer[NUM_COMPLEX_MIXERS];
    u8 channel;
    u8 cur_template;
    u8 num_mixers;          // lines a save stores
    u8 num_complex_mixers;  // lines of the complex layout
    u8 link_curves;         // bit 0: the mid rate follows the high rate, bit 1: the low rate does
    s32 inputs[NUM_INPUTS + 1];  // inputs as the graphs last showed them
    struct curve_edit curve_edit;
};

// The limits editor: the live limit and the one Revert restores.
struct mixer_limit_page {
    struct Limit origin_limit;
    struct Limit* limit;
    u8 channel;
};

struct usb_page {
    buttonAction action;  // ENTER, ahead of the toolkit
};

struct switchassign_page {
    u8 switch_idx[6];  // the switch being chosen per function
};

// The packet shown, copied from the module's record at each event, and the
// last one logged.
struct xn297dump_page {
    u8 packet[XN297DUMP_MAX_PACKET];
    u8 last_packet[XN297DUMP_MAX_PACKET];
    u8 len;  // bytes of the packet, 1..32
    u8 crc_valid;
    u8 log_open;
    u32 interval;
};

struct telemtest_page {
    struct Telemetry telem;  // the store as the last refresh found it
    LabelDesc font;          // the value boxes' style while the screen is built
};

// The reorder dialog opens over the page that asked for it, whose state must
// survive it: its own state lives beside the union.
struct reorder_page {
    u8* list;  // the caller's, room for max(count, max_allowed) + 1 entries
    const char* (*text_cb)(u8 item);
    void (*return_cb)(u8* list);
    u8 count;       // items in the list now
    u8 orig_count;  // items above this number are new ones
    u8 max_allowed;  // 0: no insert or remove
    u8 selected;
    u8 copy_from;
    u8 top;  // the first item shown
};

struct toggle_select_page {
    u8 tglicons[NUM_TOGGLE_POSITIONS];  // the element's icons when the page opened
    u8 elem;                            // the main page element
    u8 current_toggleicon;              // the highlighted switch position
    char name[16];                      // the switch's name, the header
};

struct pagemem {
    union {
        struct menu_page menu_page;
        struct loadsave_page loadsave_page;
        struct model_page model_page;
        struct main_page main_page;
        struct layout_page layout_page;
        struct range_page range_page;
        struct tx_configure_page tx_configure_page;
        struct chantest_page chantest_page;
        struct switchassign_page switchassign_page;
        struct gyrosense_page gyrosense_page;
        struct timer_page timer_page;
        struct trim_page trim_page;
        struct mixer_page mixer_page;
        struct mixer_limit_page mixer_limit_page;
        struct usb_page usb_page;
        struct xn297dump_page xn297dump_page;
        struct telemtest_page telemtest_page;
        struct toggle_select_page toggle_select_page;
    } u;
    struct reorder_page reorder_page;
};
extern struct pagemem pagemem;
static_assert(sizeof(void*) != 4 || sizeof(pagemem) <= 512, "page memory over 0.5 KB");

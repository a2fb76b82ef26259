// The page framework: the table of pages, switching and stacking them, the
// page button handler, the menus and the dialogs raised over any page.
#pragma once
#include "common.h"
#include "gui/gui.h"

enum PageID : u8 {
    PAGEID_MAIN, PAGEID_MENU, PAGEID_VIDEOCFG, PAGEID_MODELMNU, PAGEID_TXMENU, PAGEID_USB,
    PAGEID_ABOUT, PAGEID_MODEL, PAGEID_MIXER, PAGEID_REVERSE, PAGEID_DREXP, PAGEID_SUBTRIM,
    PAGEID_TRAVELADJ, PAGEID_THROCURVES, PAGEID_PITCURVES, PAGEID_THROHOLD, PAGEID_GYROSENSE,
    PAGEID_SWASH, PAGEID_FAILSAFE, PAGEID_SWITCHASSIGN, PAGEID_TIMER, PAGEID_TELEMCFG,
    PAGEID_TRIM, PAGEID_DATALOG, PAGEID_MAINCFG, PAGEID_TXCFG, PAGEID_CHANMON, PAGEID_TELEMMON,
    PAGEID_RANGE, PAGEID_XN297DUMP, PAGEID_EXTOSD, PAGEID_SPLASH, PAGEID_EDITLIMIT,
    PAGEID_MIXTEMPL, PAGEID_EDITCURVE, PAGEID_LOADSAVE, PAGEID_REORDER, PAGEID_LANGUAGE,
    PAGEID_CALIB, PAGEID_TRIMEDIT, PAGEID_TGLEDIT, PAGEID_PROTOCFG, PAGEID_TYPECFG,
    PAGEID_TRAINCFG, PAGEID_LAST,
};

// The page contract: `init` builds the page's widgets; `event` runs every
// 100 ms; `exit` undoes what the page registered outside the toolkit.
struct page {
    void (*init)(int page);
    void (*event)(void);
    void (*exit)(void);
    const char* pageName;
};

// Menu bytes: the menu in the high nibble, the mixer modes in the low bits.
enum : u8 { MENUID_MAIN = 0x10, MENUID_MODEL = 0x20, MENUID_TX = 0x30, MENUID_HIDDEN = 0x40 };

void PAGE_Init(void);
void PAGE_ChangeByID(PageID id, s8 menuPage);
void PAGE_PushByID(PageID id, int page);
void PAGE_Pop(void);
// While a page's init runs because PAGE_Pop closed the page stacked over it:
// that page; PAGEID_LAST otherwise.
PageID PAGE_PoppedFrom(void);
u8 PAGE_SetModal(u8 modal);
u8 PAGE_GetModal(void);
void PAGE_SetActionCB(unsigned (*callback)(u32 button, unsigned flags, void* data));
void PAGE_SetScrollable(guiScrollable_t* scroll, u16* selected);
void PAGE_SaveCurrentPos(void);
void PAGE_ShowHeader(const char* title);
void PAGE_ShowHeaderWithSize(const char* title, u16 width, u16 height);
void PAGE_ShowHeader_SetLabel(const char* (*label_cb)(guiObject_t* obj, const void* data), void* data);
void PAGE_RemoveHeader(void);
void PAGE_RemoveAllObjects(void);
int PAGE_GetStartPage(void);
PageID PAGE_GetID(void);
int PAGE_IsValidQuickPage(int page);
void PAGE_ChangeQuick(int dir);
unsigned PAGE_QuickPage(u32 buttons, unsigned flags);
int PAGE_TelemStateCheck(char* str, int strlen);
// The callback every page starts with: EXIT returns, held EXIT goes home.
unsigned PAGE_DefaultButtonAction(u32 button, unsigned flags, void* data);
extern const page pages[PAGEID_LAST];
extern const u8 menus[PAGEID_LAST];

void PAGE_Event(void);
void PAGE_Test(void);
void PAGE_ShowLowBattDialog(void);
void PAGE_ShowWarning(const char* title, const char* str);
void PAGE_ShowSafetyDialog(void);
void PAGE_ShowTelemetryAlarm(void);
void PAGE_ShowBindingDialog(u8 update);
void PAGE_CloseBindingDialog(void);
void PAGE_ShowModuleDialog(const char** missing);
void PAGE_ShowInvalidStandardMixerDialog(void* guiObj);
void PAGE_ShowResetPermTimerDialog(void* guiHeader, void* data);
int PAGE_DialogVisible(void);
// The page's title ("None" for the main page); empty for pages reached only
// from other pages.
const char* PAGE_GetName(int i);
int PAGE_GetNumPages(void);

// The menus and the welcome page.
void PAGE_MenuInit(int page);
void PAGE_ModelMenuInit(int page);
void PAGE_TxMenuInit(int page);
void PAGE_SplashInit(int page);
void PAGE_SplashEvent(void);
void PAGE_SplashExit(void);
// The range test.
void PAGE_RangeInit(int page);
void PAGE_RangeExit(void);
void RANGE_test(int start);
// The transmitter configuration and the stick calibration it opens; the
// calibration page returns from its init only when the session ends.
void PAGE_TxConfigureInit(int page);
void PAGE_OpenCalibration(void);
void PAGE_CalibInit(int page);
// The channel monitor.
void PAGE_ChantestInit(int page);
void PAGE_ChantestEvent(void);
void PAGE_ChantestExit(void);
// The standard mixer pages.
void PAGE_ReverseInit(int page);
void PAGE_SubtrimInit(int page);
void PAGE_FailSafeInit(int page);
void PAGE_TravelAdjInit(int page);
void PAGE_ThroHoldInit(int page);
void PAGE_SwashInit(int page);
void PAGE_SwitchAssignInit(int page);
void PAGE_GyroSenseInit(int page);
void PAGE_ThroCurvesInit(int page);
void PAGE_PitCurvesInit(int page);
void PAGE_DrExpInit(int page);
void PAGE_AboutInit(int page);
// The firmware's version string from line y on, in as many of the labels
// `lines` as it needs (VERSION_LINES at most).
void PAGE_ShowVersion(guiLabel_t* lines, u16 y, const LabelDesc* desc);
void PAGE_TelemconfigInit(int page);
// One step (dir +-1 short, +-2 long) of an alarm limit within [min, max],
// snapped to the short step in the direction of travel.
s32 PAGE_TelemLimitStep(s32 value, int dir, s32 min, s32 max);
// The telemetry monitor.
void PAGE_TelemtestInit(int page);
void PAGE_TelemtestEvent(void);
void PAGE_DatalogInit(int page);
void PAGE_DatalogEvent(void);
void PAGE_USBInit(int page);
void PAGE_USBEvent(void);
void PAGE_USBExit(void);
void PAGE_TimerInit(int page);
void PAGE_TimerEvent(void);
void PAGE_TrimInit(int page);
void PAGE_TrimEditInit(int page);
// The toggle-icon page of main page element `element` (only for an element
// with a source), and an icon number (the data) as the text that shows it.
void TGLICO_Select(guiObject_t* obj, int element);
void PAGE_ToggleEditInit(int page);
const char* TGLICO_font_cb(guiObject_t* obj, const void* data);
// The language list; the external OSD page, empty on this display.
void PAGE_LanguageInit(int page);
void PAGE_ExternalOSDInit(int page);
// The load page's modes.
enum LoadSaveMode : u8 { LOAD_MODEL = 0, LOAD_COPY = 1, LOAD_TEMPLATE = 2, LOAD_ICON = 3, LOAD_LAYOUT = 4 };
void PAGE_LoadSaveInit(int mode);
void PAGE_ModelInit(int page);
void PAGE_ModelProtoInit(int page);
void PAGE_ModelConfigInit(int page);
void PAGE_VideoSetupInit(int page);
void PAGE_TrainConfigInit(int page);
// The XN297 packet dump.
void PAGE_XN297DumpInit(int page);
void PAGE_XN297DumpEvent(void);
void PAGE_XN297DumpExit(void);
// The reorder dialog over `list` (room for max(count, max_allowed) + 1
// entries), filled with the item numbers 1..count and a terminating 0;
// text_cb names an item. max_allowed 0 keeps the count; otherwise items may
// be inserted up to max_allowed, an inserted one numbered count + 1. Save
// hands the list to return_cb, then returns; EXIT drops it.
void PAGE_ShowReorderList(u8* list, u8 count, u8 selected, u8 max_allowed, const char* (*text_cb)(u8 item),
                          void (*return_cb)(u8* list));
void PAGE_ReorderInit(int page);
// The advanced mixer list and the limits editor of output `page`.
void PAGE_MixerInit(int page);
void PAGE_EditLimitsInit(int page);
// The template editor of channel `page`, the curve editor it opens, and the
// save both offer (1 when stored; a refusal is shown, nothing changes).
struct mixer_page;
void PAGE_MixTemplateInit(int page);
void PAGE_MixTemplateEvent(void);
void PAGE_EditCurvesInit(int page);
int PAGE_SaveMixerSetup(mixer_page* mp);
void PAGE_MainInit(int page);
void PAGE_MainEvent(void);
void PAGE_MainExit(void);
void PAGE_MainLayoutInit(int page);

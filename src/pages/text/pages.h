// The page framework: what the main loop and the core call of the pages.
#pragma once
#include "common.h"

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

void PAGE_Init(void);
void PAGE_Event(void);
void PAGE_Test(void);
void PAGE_ShowLowBattDialog(void);
void PAGE_ShowWarning(const char* title, const char* str);
void PAGE_ShowSafetyDialog(void);
void PAGE_ShowTelemetryAlarm(void);
void PAGE_ShowBindingDialog(u8 update);
void PAGE_CloseBindingDialog(void);
void PAGE_ShowModuleDialog(const char** missing);
int PAGE_DialogVisible(void);
// The page's title ("None" for the main page); empty for pages reached only
// from other pages.
const char* PAGE_GetName(int i);
int PAGE_GetNumPages(void);

// The table of pages: each page's entry points and title (the titles are
// also the names model files use for quick pages), and the menu that lists
// it in which mixer modes.
#include "pages/text/pages.h"

// Indexed by page id, so the entries must stand in the order of the PageID values: swapping two
// lines opens the wrong page and gives it the wrong title. A null second or third entry means the
// page has no event or exit function. The pages from the limits editor down have empty titles, so
// PAGE_GetName gives no name for them.
const page pages[PAGEID_LAST] = {
    {PAGE_MainInit, PAGE_MainEvent, PAGE_MainExit, "Main page"},
    {PAGE_MenuInit, nullptr, nullptr, "Main menu"},
    {PAGE_VideoSetupInit, nullptr, nullptr, "Video setup"},
    {PAGE_ModelMenuInit, nullptr, nullptr, "Model menu"},
    {PAGE_TxMenuInit, nullptr, nullptr, "Transmitter menu"},
    {PAGE_USBInit, PAGE_USBEvent, PAGE_USBExit, "USB"},
    {PAGE_AboutInit, nullptr, nullptr, "About Quorvanel"},
    {PAGE_ModelInit, nullptr, nullptr, "Model setup"},
    {PAGE_MixerInit, nullptr, nullptr, "Mixer"},
    {PAGE_ReverseInit, nullptr, nullptr, "Reverse"},
    {PAGE_DrExpInit, nullptr, nullptr, "D/R & Exp"},
    {PAGE_SubtrimInit, nullptr, nullptr, "Subtrim"},
    {PAGE_TravelAdjInit, nullptr, nullptr, "Travel adjust"},
    {PAGE_ThroCurvesInit, nullptr, nullptr, "Throttle curves"},
    {PAGE_PitCurvesInit, nullptr, nullptr, "Pitch curves"},
    {PAGE_ThroHoldInit, nullptr, nullptr, "Throttle hold"},
    {PAGE_GyroSenseInit, nullptr, nullptr, "Gyro sense"},
    {PAGE_SwashInit, nullptr, nullptr, "Swash"},
    {PAGE_FailSafeInit, nullptr, nullptr, "Fail-safe"},
    {PAGE_SwitchAssignInit, nullptr, nullptr, "Switch assignment"},
    {PAGE_TimerInit, PAGE_TimerEvent, nullptr, "Timers"},
    {PAGE_TelemconfigInit, nullptr, nullptr, "Telemetry config"},
    {PAGE_TrimInit, nullptr, nullptr, "Trims"},
    {PAGE_DatalogInit, PAGE_DatalogEvent, nullptr, "Datalog"},
    {PAGE_MainLayoutInit, nullptr, nullptr, "Main page config"},
    {PAGE_TxConfigureInit, nullptr, nullptr, "Transmitter config"},
    {PAGE_ChantestInit, PAGE_ChantestEvent, PAGE_ChantestExit, "Channel monitor"},
    {PAGE_TelemtestInit, PAGE_TelemtestEvent, nullptr, "Telemetry monitor"},
    {PAGE_RangeInit, nullptr, PAGE_RangeExit, "Range Test"},
    {PAGE_XN297DumpInit, PAGE_XN297DumpEvent, PAGE_XN297DumpExit, "XN297 Dump"},
    {PAGE_ExternalOSDInit, nullptr, nullptr, "External OSD"},
    {PAGE_SplashInit, PAGE_SplashEvent, PAGE_SplashExit, "Welcome"},
    {PAGE_EditLimitsInit, nullptr, nullptr, ""},
    {PAGE_MixTemplateInit, PAGE_MixTemplateEvent, nullptr, ""},
    {PAGE_EditCurvesInit, nullptr, nullptr, ""},
    {PAGE_LoadSaveInit, nullptr, nullptr, ""},
    {PAGE_ReorderInit, nullptr, nullptr, ""},
    {PAGE_LanguageInit, nullptr, nullptr, ""},
    {PAGE_CalibInit, nullptr, nullptr, ""},
    {PAGE_TrimEditInit, nullptr, nullptr, ""},
    {PAGE_ToggleEditInit, nullptr, nullptr, ""},
    {PAGE_ModelProtoInit, nullptr, nullptr, ""},
    {PAGE_ModelConfigInit, nullptr, nullptr, ""},
    {PAGE_TrainConfigInit, nullptr, nullptr, ""},
};

// Runs parallel to pages[], one byte per page id, so a page added there needs its byte at the same
// position here. The high digit is the menu and the low digit a mask of mixer modes: bit 0
// advanced, bit 1 standard. Reverse, 0x22, is thus in the model menu in standard mode, Mixer,
// 0x21, in advanced mode, and Model setup, 0x23, in both. A page with 0 belongs to no menu.
const u8 menus[PAGEID_LAST] = {
    0, 0, 0,
    0x13, 0x13, 0x13, 0x13,  // main menu
    0x23, 0x21,              // model menu: setup, mixer
    0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22,  // the standard mixer pages
    0x23, 0x23, 0x21, 0x23, 0x23,
    0x33, 0x33, 0x33, 0x33, 0x33,  // transmitter menu
    0x43,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// The main page answers "None" instead of its table title. Ids below 0 or from PAGEID_LAST up give
// "", the same as an untitled page, so an empty result does not tell the two apart.
const char* PAGE_GetName(int i) {
    if (i == PAGEID_MAIN) return "None";
    return i > 0 && i < PAGEID_LAST ? pages[i].pageName : "";
}

// Counts the untitled pages too, so a caller stepping through the ids must expect empty names.
int PAGE_GetNumPages(void) { return PAGEID_LAST; }

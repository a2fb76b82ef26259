// Every protocol the firmware can name, the radio each needs, and the
// stick orders protocols expect on their first five channels.
#include "config/tx.h"
#include "inputs.h"
#include "protocol/protocol.h"

namespace {
struct ProtocolRow {
    // TX_MODULE_LAST stands for outputs with no radio chip, such as PPM and SBUS, so this value
    // must be checked before it is used as an index.
    s32 module;  // Radio
    const char* name;
};

// A row's position is the number that Model.protocol holds, so moving a row changes the name and
// radio of existing models. Too few rows would still compile and leave a null name at the end.
constexpr ProtocolRow kProtocols[PROTOCOL_COUNT] = {
    {CYRF6936, "None"}, {CYRF6936, "TAZU"}, {CYRF6936, "WK2801"}, {CYRF6936, "WK2601"},
    {CYRF6936, "WK2401"}, {CYRF6936, "DSM2"}, {CYRF6936, "DSMX"}, {CYRF6936, "J6Pro"},
    {CYRF6936, "WFLY"}, {A7105, "Flysky"}, {A7105, "AFHDS-2A"}, {A7105, "Joysway"},
    {A7105, "Bugs3"}, {CC2500, "Frsky"}, {CC2500, "Frsky-V8"}, {CC2500, "FrskyX"},
    {CC2500, "Redpine"}, {CC2500, "Skyartec"}, {CC2500, "S-FHSS"}, {CC2500, "Corona"},
    {CC2500, "Hitec"}, {CC2500, "E010"}, {CC2500, "Radiolink"}, {NRF24L01, "V202"},
    {NRF24L01, "SLT"}, {NRF24L01, "HiSky"}, {NRF24L01, "YD717"}, {NRF24L01, "SymaX"},
    {NRF24L01, "CFlie"}, {NRF24L01, "H377"}, {NRF24L01, "HM830"}, {NRF24L01, "KN"},
    {NRF24L01, "ESky150"}, {NRF24L01, "ESky"}, {NRF24L01, "CX10"}, {NRF24L01, "CG023"},
    {NRF24L01, "HonTai"}, {NRF24L01, "FY326"}, {NRF24L01, "Bayang"}, {NRF24L01, "H8-3D"},
    {NRF24L01, "MJXq"}, {NRF24L01, "MT99XX"}, {NRF24L01, "ASSAN"}, {NRF24L01, "FQ777"},
    {NRF24L01, "Q303"}, {NRF24L01, "GW008"}, {NRF24L01, "DM002"}, {NRF24L01, "Bugs3Mini"},
    {NRF24L01, "E012"}, {NRF24L01, "E015"}, {NRF24L01, "NCC1701"}, {NRF24L01, "V911S"},
    {NRF24L01, "GD00X"}, {NRF24L01, "LOLI"}, {NRF24L01, "Propel"}, {NRF24L01, "V761"},
    {TX_MODULE_LAST, "PPM"}, {TX_MODULE_LAST, "USBHID"}, {TX_MODULE_LAST, "CRSF"},
    {TX_MODULE_LAST, "SBUS"}, {TX_MODULE_LAST, "SUMD"}, {R9M, "PXX"}, {NRF24L01, "XN297Dump"},
};
// Anything outside the table counts as having no radio chip.
Radio radio_of(int idx) { return idx < 0 ? TX_MODULE_LAST : PROTOCOL_GetRadio(static_cast<u16>(idx)); }
}  // namespace

const char* const MODULE_NAME[MAX_MODULES] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod", nullptr};
// In these three maps the position is the protocol's channel and the value is the input that feeds
// it.
const u8 AETRG0[5] = {INP_AILERON, INP_ELEVATOR, INP_THROTTLE, INP_RUDDER, INP_GEAR1};
const u8 EATRG0[5] = {INP_ELEVATOR, INP_AILERON, INP_THROTTLE, INP_RUDDER, INP_GEAR1};
const u8 TAERG0[5] = {INP_THROTTLE, INP_AILERON, INP_ELEVATOR, INP_RUDDER, INP_GEAR1};
// Null means the protocol has no preferred order; PROTOCOL_MapChannel then returns the caller's
// default.
const u8* CurrentProtocolChannelMap;

// A number past the table gets the name of row 0, so the result can always be printed.
const char* PROTOCOL_GetName(u16 idx) { return idx < PROTOCOL_COUNT ? kProtocols[idx].name : kProtocols[0].name; }

const char* PROTOCOL_Name(void) { return PROTOCOL_GetName(Model.protocol); }

enum Radio PROTOCOL_GetRadio(u16 idx) {
    return idx < PROTOCOL_COUNT ? static_cast<Radio>(kProtocols[idx].module) : TX_MODULE_LAST;
}

// R9M and TX_MODULE_LAST count as present and return before module_enable is indexed. A negative
// or too large idx therefore also gives 1.
int PROTOCOL_HasModule(int idx) {
    const Radio radio = radio_of(idx);
    if (radio == R9M || radio == TX_MODULE_LAST) return 1;
    return Transmitter.module_enable[radio].port ? 1 : 0;
}

// TX_MODULE_LAST must leave first, because it names no bit in the amplifier mask.
int PROTOCOL_HasPowerAmp(int idx) {
    const Radio radio = radio_of(idx);
    if (radio == TX_MODULE_LAST) return 0;
    if (Transmitter.module_poweramp & (1u << radio)) return 1;
    return radio > MULTIMOD ? 1 : 0;  // R9M always has one
}

int PROTOCOL_MapChannel(int input, int default_ch) {
    constexpr int kFirstChannelSource = 25;
    if (!CurrentProtocolChannelMap) return default_ch;
    // With EATRG0, INP_AILERON is found at p = 1 and gives 26; an input that is not in the map
    // gives default_ch.
    for (int p = 0; p < 5; ++p)
        if (CurrentProtocolChannelMap[p] == input) return kFirstChannelSource + p;
    return default_ch;
}

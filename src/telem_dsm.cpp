// Names of the DSM telemetry values (flight log, sensors and vario).
#include "telem_names.h"
#include "telemetry.h"

namespace {
constexpr TelemNames kNames[TELEM_DSM_LAST] = {
    {"None", "None"},         {"FadesA", "FadesA"},     {"FadesB", "FadesB"},
    {"FadesL", "FadesL"},     {"FadesR", "FadesR"},     {"Loss", "Loss"},
    {"Holds", "Holds"},       {"Volt1", "RxV"},         {"Volt2", "Bat"},
    {"RPM", "RPM"},           {"Temp", "Temp"},         {"Amps", "Amps"},
    {"AirSpd", "AirSpd"},     {"Alt.", "Alt."},         {"Alt.max", "Alt.max"},
    {"g -> X", "g -> X"},     {"g -> Y", "g -> Y"},     {"g -> Z", "g -> Z"},
    {"g max X", "g max X"},   {"g max Y", "g max Y"},   {"g max Z", "g max Z"},
    {"g min Z", "g min Z"},   {"Var.Alt", "Var.Alt"},   {"Var.CR1", "Var.CR1"},
    {"Var.CR2", "Var.CR2"},   {"Var.CR3", "Var.CR3"},   {"Var.CR4", "Var.CR4"},
    {"Var.CR5", "Var.CR5"},   {"Var.CR6", "Var.CR6"},
};

const TelemNames& names(int idx) { return kNames[idx > 0 && idx < TELEM_DSM_LAST ? idx : 0]; }
}  // namespace

const char* DSM_Name(char*, int idx) { return names(idx).long_name; }
const char* DSM_ShortName(char*, int idx) { return names(idx).short_name; }

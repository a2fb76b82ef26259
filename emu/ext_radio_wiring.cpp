// The radio wiring the volume's hardware.ini describes. The board's chips sit
// on their own selects (the CC2500 on PA4, the NRF24L01 on PA13, as the
// default file names them); a file that wires one to the module switch
// (`enable-cc2500=S1` with `enable-multimod=A8`, the switch's own select)
// fits the switch and hangs the chip on that switch output, so the start-up
// probe finds it where the firmware looks.
#include <strings.h>

#include <map>
#include <sstream>

#include "extension.h"
#include "run.h"
#include "sim/board/board.h"
#include "volume_file.h"

namespace emu {
namespace {

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") + 1 - a);
}

// The [modules] section's "enable" keys, by module name in lower case; the
// firmware takes any one character between "enable" and the name.
std::map<std::string, std::string> module_pins(const std::string& ini) {
    std::map<std::string, std::string> pins;
    std::istringstream in(ini);
    bool modules = false;
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            modules = !strcasecmp(line.c_str(), "[modules]");
            continue;
        }
        const size_t eq = line.find('=');
        std::string key = trimmed(line.substr(0, eq));
        if (!modules || eq == std::string::npos || key.size() < 8 || strncasecmp(key.c_str(), "enable", 6)) continue;
        for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        pins[key.substr(7)] = trimmed(line.substr(eq + 1));
    }
    return pins;
}

// A processor pin "B8" as (port index, pin); nullopt for anything else.
std::optional<std::pair<int, int>> mcu_pin(const std::string& v) {
    if (v.size() < 2 || v.size() > 3) return std::nullopt;
    const int port = tolower(static_cast<unsigned char>(v[0])) - 'a';
    if (port < 0 || port >= 5 || v.find_first_not_of("0123456789", 1) != std::string::npos) return std::nullopt;
    const int pin = std::stoi(v.substr(1));
    if (pin > 15) return std::nullopt;
    return std::make_pair(port, pin);
}

// Switch lines "S..." (hexadecimal): bits 0..3 the select, 8..11 the chip enable.
std::optional<unsigned> switch_lines(const std::string& v) {
    if (v.size() < 2 || v.size() > 9 || (v[0] != 'S' && v[0] != 's') ||
        v.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return std::nullopt;
    return static_cast<unsigned>(std::stoul(v.substr(1), nullptr, 16));
}

void attach(Run&) {
    const std::optional<std::string> ini = read_root_file(sim::flash_store(), "HARDWAREINI");
    if (!ini) return;
    const auto pins = module_pins(*ini);
    const auto sw = pins.find("multimod");
    const auto select = sw == pins.end() ? std::nullopt : mcu_pin(sw->second);
    if (!select) return;
    sim::Board& b = sim::board();
    b.fit_module_switch(select->first, select->second);
    const struct {
        const char* name;
        sim::SpiDevice& chip;
    } chips[] = {{"cc2500", b.cc2500}, {"nrf24l01", b.nrf24l01}};
    for (const auto& c : chips) {
        const auto it = pins.find(c.name);
        const auto lines = it == pins.end() ? std::nullopt : switch_lines(it->second);
        if (!lines) continue;
        const int ce = *lines >> 8 & 0xF;
        b.hang_on_switch(c.chip, static_cast<int>(*lines & 0xF), *lines > 0xFF ? ce : -1);
    }
}

const bool registered = add_extension({
    .name = "radio wiring",
    .options = {},
    .outputs = {},
    .actions = {},
    .accept = {},
    .attach = attach,
    .finish = {},
    .panel = {},
});

}  // namespace
}  // namespace emu

/*
 * Holds the fixed tables of command-line options and script actions, and gives access to them in
 * two ways. The span functions hand out a whole table in the order written here, and the find
 * functions search one table from the top by exact name. Both give views into the constant tables,
 * not copies, so the results stay valid for the whole run and must not be freed. The tables only
 * describe: the code that carries out an action is registered separately by an extension under the
 * same name.
 */
#include "catalogue.h"

#include <cstring>

namespace emu {
namespace {

// Each row gives the name, the kind, the placeholder and the help text, in the order of the fields
// of OptionDoc. Names include their two dashes, because the lookup compares the whole string. A
// Flag takes no value and has nullptr as its placeholder, so code that prints the placeholder must
// check for it. An Output row names a file the run writes; an extension lists the same name among
// its outputs and fetches it with run.output(), as the channel log does with --channels-log.
constexpr OptionDoc kOptions[] = {
    {"--image", OptionDoc::Value, "FILE",
     "the volume (the flash chip's backing file, a FAT image; default tazu.img); a missing file is created from the "
     "default volume of the chip's size (blank, with a message, for a chip too small for the default files)"},
    {"--flash-id", OptionDoc::Value, "HEX",
     "the flash chip's JEDEC id (default EF4017, 8 MB); an id outside the firmware's table gives a generic 8 MB "
     "chip that the firmware only reads; a chip above 16 MB offers the 16 MB its 3-byte addresses reach"},
    {"--uid", OptionDoc::Value, "HEX", "the 96-bit unique device id, 24 hex digits (default 0033002a3436510b38373632)"},
    {"--headless", OptionDoc::Flag, nullptr, "no terminal UI; virtual time runs as fast as the host allows"},
    {"--until", OptionDoc::Value, "SECONDS",
     "turn the power switch off at this virtual time (normal shutdown follows)"},
    {"--script", OptionDoc::Value, "FILE",
     "scripted actions (see SCRIPT below): lines of at most 4096 bytes, at most 16 MB"},
    {"--screen", OptionDoc::Output, "FILE", "screen dumps: at each 'screen' action and when the run ends"},
    {"--vcd", OptionDoc::Output, "FILE",
     "Value Change Dump of the module port (UART bit by bit), both SPI buses (edge by edge, with their chip "
     "selects), the buzzer and the vibration motor pins (see OUTPUTS)"},
    {"--uart-log", OptionDoc::Output, "FILE", "line settings and transmitted bytes of the module-port UART"},
    {"--radio-log", OptionDoc::Output, "FILE",
     "a line per radio packet at its first bit on air (TIME_US CHIP ch=N pwr=P bytes), '#' lines for the radio "
     "chips' warnings"},
    {"--receiver", OptionDoc::Value, "NAME[:FORMAT]",
     "a simulated receiver: redpine (redpine:fast, redpine:slow), radiolink (radiolink:surface, radiolink:air, "
     "radiolink:dumbo), propel or none (default)"},
    {"--receiver-state", OptionDoc::Value, "FILE",
     "the receiver's bound state, read at the start and written when it binds and when the run ends"},
    {"--rx-log", OptionDoc::Output, "FILE", "a line per receiver event: TIME_US PROTOCOL bind|bound|data|lost ..."},
    {"--telemetry-log", OptionDoc::Output, "FILE",
     "a line per protocol interrupt that wrote the telemetry store: TIME_US id=value ... (see OUTPUTS)"},
    {"--channels-log", OptionDoc::Output, "FILE", "a line per mixer pass: time in us and the 16 channel values"},
    {"--audio", OptionDoc::Output, "FILE", "WAV recording of the buzzer pin PA1 (48 kHz, 16-bit mono)"},
    {"--usb-log", OptionDoc::Output, "FILE",
     "a line per USB command block, data phase, status, stall and reset of the simulated computer"},
    {"--usb-redir", OptionDoc::Value, "SOCKET",
     "offer the USB device to a usbredir client (QEMU's usb-redir) on this unix socket; while it is connected virtual "
     "time follows the wall clock"},
    {"--arm", OptionDoc::Value, "FIRMWARE.ELF",
     "run this ARM firmware image on an emulated Cortex-M3 instead of the host build; the default volume is then "
     "the ARM build's fs/default.img beside the image's folder"},
    {"--cpu-report", OptionDoc::Flag, nullptr,
     "with --arm: at the end, each interrupt's and the main loop's share of the CPU and the time asleep, the "
     "calls of a few functions, and the stack's low-water mark"},
    {"--help", OptionDoc::Flag, nullptr, "show this help"},
};

// Names are in lower case, as find_action_doc() needs them. The limits and defaults in the texts
// are typed by hand and nothing ties them to the parsers, so change both together: the 0.1 of tap
// is kDefaultTapSeconds in ext_inputs.cpp, and the range of stick is the one parse_stick() checks.
constexpr ActionDoc kActions[] = {
    {"press", "BUTTON", "hold a button down"},
    {"release", "BUTTON", "let a button go"},
    {"tap", "BUTTON [SECONDS]", "press, then release after SECONDS (default 0.1)"},
    {"stick", "NAME PERCENT", "move a stick axis or the knob, -100 to 100 (+100 right, up, clockwise)"},
    {"switch", "NAME POSITION", "set a switch to position 0, 1 or 2 as it has them"},
    {"battery", "MILLIVOLTS", "set the battery voltage"},
    {"power", "off|on", "the power switch"},
    {"ppm-in", "CENTRE_US,...|off", "a trainer PPM stream on the trainer port (22.5 ms frames), or none"},
    {"usb", "attach|detach|read|write",
     "a simulated computer on the USB port: attach (it enumerates and probes the disk), detach, read LBA COUNT FILE "
     "(4096-byte blocks into FILE), write LBA FILE (FILE's whole blocks, read when the script is checked)"},
    {"fault", "hard|hang",
     "a hard fault with a known frame, or thread mode stuck (the software watchdog fires); the crash record goes "
     "to errors.txt and the run ends with status 1 at the hardware watchdog's reset"},
    {"receiver", "on|off|bind|telemetry rssi=N volt1=N volt2=N",
     "switch the --receiver on or off, make it wait for a bind, or set what a Radiolink receiver reports"},
    {"air", "loss PERCENT", "lose this share of the packets on air (a seeded, repeatable choice)"},
    {"screen", "", "append the screen to --screen"},
    {"log", "TEXT", "a marker line in every log"},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count to be updated.
std::span<const OptionDoc> option_docs() { return kOptions; }
std::span<const ActionDoc> action_docs() { return kActions; }

// The comparison is exact and includes case: --image is found, while image and --Image give
// nullptr. The name must not be null, since strcmp reads it.
const OptionDoc* find_option_doc(const char* name) {
    for (const OptionDoc& o : kOptions)
        if (!std::strcmp(o.name, name)) return &o;
    return nullptr;
}

// The caller converts the word to lower case first, because the comparison does not: tap is found,
// Tap gives nullptr.
const ActionDoc* find_action_doc(const char* lower_name) {
    for (const ActionDoc& a : kActions)
        if (!std::strcmp(a.name, lower_name)) return &a;
    return nullptr;
}

}  // namespace emu

// --help: options, script language, outputs, keys and exit statuses.
#include <algorithm>
#include <string>

#include "catalogue.h"
#include "sim/board/controls.h"
#include "options.h"
#include "tui/keymap.h"

namespace emu {
namespace {

constexpr size_t kWidth = 80;

// "left   help", the help wrapped at word boundaries under its column.
std::string column(std::string left, size_t width, const std::string& help) {
    // A left part that reaches WIDTH is kept whole and pushes its own help two columns past it: at
    // width 24, a 12-character left is padded to 24, while a 24-character one puts the help at 26.
    if (left.size() < width) left.resize(width, ' ');
    else left += "  ";
    const size_t indent = left.size();
    std::string out = left;
    size_t col = indent;
    for (size_t i = 0; i < help.size();) {
        // find gives npos after the last space, so the end is clamped to the text's length; i then
        // lands one past it and the loop stops.
        const size_t end = std::min(help.find(' ', i), help.size());
        const std::string word = help.substr(i, end - i);
        // The 1 counts the space before the word. With col at 75 a 4-letter word makes exactly 80
        // and stays; a 5-letter word makes 81 and wraps. A word at the start of the column is
        // never wrapped, so one too long for the room overruns the line instead of leaving a blank
        // line before it.
        if (col > indent && col + 1 + word.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            col = indent;
        } else if (col > indent) {
            out += ' ';
            ++col;
        }
        out += word;
        col += word.size();
        i = end + 1;
    }
    return out + "\n";
}

// Each name carries a leading space, so the result can follow a label's colon directly.
std::string names(std::span<const std::string_view> list) {
    std::string s;
    for (std::string_view n : list) s += " " + std::string(n);
    return s;
}

}  // namespace

// Builds the whole --help text on each call. Options, actions, control names and keys come from
// the code that owns them, so a new entry shows up without an edit here; the prose between them is
// fixed and has to be changed by hand along with the behaviour it describes.
std::string usage() {
    std::string s =
        "usage: tazu-emu [OPTIONS]\n"
        "Runs the Quorvanel transmitter firmware over a simulated tazu transmitter: in a\n"
        "terminal UI paced to the wall clock, or --headless as fast as the host allows.\n\n"
        "OPTIONS\n";
    // A flag's arg may be null, hence the test before it is appended.
    for (const OptionDoc& o : option_docs())
        s += column(std::string("  ") + o.name + (o.arg ? std::string(" ") + o.arg : ""), 24, o.help);
    s += "\nSCRIPT (--script FILE): one 'TIME ACTION ARGS...' a line; TIME is seconds since\n"
         "power-on (1.25) or +SECONDS after the previous line; '#' starts a comment;\n"
         "action names are case-insensitive. A line timed after --until, or after a\n"
         "'power off' that no 'power on' follows, gets a warning. Actions:\n";
    // Here args is dereferenced, so an action without arguments needs an empty string, not null.
    for (const ActionDoc& a : action_docs())
        s += column(std::string("  ") + a.name + (*a.args ? std::string(" ") + a.args : ""), 30, a.help);
    // The label is 9 characters, padded to 10, so wrapped names line up under the first. substr(1)
    // drops the leading space that names() gives and throws on an empty string, so there must be
    // at least one button name.
    s += column("  BUTTON:", 10, names(sim::button_names()).substr(1));
    s += "  stick NAME:" + names(sim::stick_names()) + "\n";
    s += "  switch NAME:" + names(sim::switch_names()) + "\n";
    // These lines bypass column() and are broken by hand, so their width has to be watched when
    // editing. keymap_help() has to end with a newline, because the next literal starts a new line
    // of text. The log marker forms quoted here are those Output::mark and vcd_marker write.
    s += "\nPOWER-ON\n"
         "  The sticks and the knob are centred, but the throttle stick stays at its low\n"
         "  end: LEFT_V in stick modes 2 and 4, RIGHT_V in modes 1 and 3, as 'mode' in\n"
         "  the volume's tx.ini says.\n"
         "\nMESSAGES (stderr)\n"
         "  Each warning or dialog the firmware raises, as one line:\n"
         "    tazu-emu: dialog at SECONDS s: TEXT\n"
         "  (printed once while it is raised again unchanged on every pass).\n"
         "  SIGINT (Ctrl-C) or SIGTERM turns the power switch off and the normal\n"
         "  shutdown runs; a second one aborts.\n"
         "\nOUTPUTS\n"
         "  Opened only once the options, the script and the image are accepted; a\n"
         "    failed write ends the run with exit status 1.\n"
         "  --screen: each dump is '@ SECONDS' then 12 lines of 24 characters as the\n"
         "    display chip shows them (a double-height row appears on both its lines).\n"
         "  --vcd: timescale 1 ns, a wire per pin: PA9 shows each UART character bit by\n"
         "    bit at the line rate as the port drives it (start, data, parity, stop);\n"
         "    PA5 PA6 PA7 (SPI1: PB2 flash, PB0 display select) and PB13 PB14 PB15 (SPI2:\n"
         "    PB12 PA4 PA13 radio selects) each byte's clock and data edges; PA1 buzzer.\n"
         "    sigrok-cli -I vcd -P uart:tx=PA9:baudrate=100000:parity=even:stop_bits=2.0\n"
         "    decodes SBUS, -P spi:clk=PA5:mosi=PA7:miso=PA6:cs=PB2,spiflash the flash.\n"
         "  --telemetry-log: 'TIME_US id=value ...' after each protocol interrupt that\n"
         "    wrote the store: a value when its update mark appears or when it changes\n"
         "    under a standing mark (the main loop clears the marks every 5 s).\n"
         "  --usb-log: 'TIME_US TEXT', TEXT one of: connect, bus reset, enumerated\n"
         "    VID:PID \"...\" ..., CBW tag=N in|out length=N cdb=HEX, data in|out N bytes,\n"
         "    CSW tag=N status=N, the stalls, reset recovery.\n"
         "  --usb-redir: QEMU's side: -device qemu-xhci,id=hc -chardev\n"
         "    socket,id=ur,path=SOCKET -device usb-redir,chardev=ur,bus=hc.0\n"
         "  A 'log TEXT' action writes '# TIME_US log TEXT' into every line log and\n"
         "    '$comment log TEXT $end' into the VCD.\n"
         "\nRADIO WIRING\n"
         "  The CC2500 is selected by PA4 and the NRF24L01 by PA13, as the default\n"
         "  hardware.ini has them. A volume whose hardware.ini names a module-switch\n"
         "  select (enable-multimod=A8) and wires a chip to a switch output\n"
         "  (enable-cc2500=S3, enable-nrf24l01=S102: select 2, chip enable 1) gets\n"
         "  the switch fitted and the chip behind it.\n"
         "\nKEYS (terminal UI)\n" +
         tui::keymap_help() +
         "  A button key's stroke is a tap (50 ms down); taps take turns 200 ms apart so\n"
         "  that the firmware sees each. Strokes less than 75 ms apart (the terminal's\n"
         "  key repeat) hold the button down until the repeats stop.\n"
         "\nEXIT STATUS\n"
         "  0 after a normal power-off (the firmware released the power latch)\n"
         "  1 for an unreadable image, a firmware fault or a failed output write (the\n"
         "    message says which; a processor fault names the signal, the code address\n"
         "    and whether it lies in the module area or the firmware)\n"
         "  2 for bad options or a bad script (the message names the option or the line;\n"
         "    nothing is written)\n";
    return s;
}

}  // namespace emu

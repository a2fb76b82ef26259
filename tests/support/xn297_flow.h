// The XN297 dump flow the emulator tests run: the files that put the
// stand-in module image (tests/protocol/xn297dump_module.cpp) and an empty
// log on a volume with model 1 on XN297Dump, the script that records its
// toy's packets, and the log's lines read back.
#pragma once
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/emu_run.h"

namespace qvtest {

// Main menu, transmitter menu, its fifth row; Man, record for 1.5 s, a
// screen, stop, back to the menu.
constexpr const char kXn297Script[] =
    "4 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap DOWN\n"
    "+0.3 tap ENTER\n+0.3 tap RIGHT\n+0.3 tap ENTER\n+1.5 screen\n+0.1 tap ENTER\n+0.3 tap EXIT\n";
constexpr size_t kXn297LogBytes = 8192;

inline std::vector<std::pair<std::string, std::string>> xn297_files(const std::string& volume,
                                                                   const std::string& module) {
    std::string model = volume_file(volume, "models/model1.ini");
    const size_t at = model.find("protocol=PPM\n");
    EXPECT_NE(at, std::string::npos) << model;
    if (at != std::string::npos) model.replace(at, 12, "protocol=XN297Dump");
    return {{"protocol/XN297Dum.mod", read_file(module)},
            {"datalog.bin", std::string(kXn297LogBytes, '\0')},
            {"models/model1.ini", model}};
}

struct DumpLine {
    long ms;
    std::string hex;
};
// The log's lines up to the zero bytes of its erased rest.
inline std::vector<DumpLine> dump_lines(const std::string& log) {
    std::istringstream in(log.substr(0, log.find('\0')));
    std::vector<DumpLine> lines;
    for (std::string l; std::getline(in, l);) {
        const size_t blank = l.find(' ');
        lines.push_back({std::stol(l.substr(0, blank)), blank == std::string::npos ? "" : l.substr(blank + 1)});
    }
    return lines;
}

}  // namespace qvtest

// Runs the tazu-emu binary as a user would and collects what it printed.
#pragma once
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qvtest {

struct EmuRun {
    int status;
    std::string out;  // stdout and stderr
};

// A scratch directory for one test, removed with its files afterwards.
class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/qvtest-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Each run works in a scratch directory of its own, so the default ./tazu.img
// of one run never meets another's (tests run in parallel).
inline EmuRun run_emu(const std::string& args) {
    const TempDir cwd;
    const std::string cmd = "cd '" + cwd / "" + "' && " + std::string(TAZU_EMU) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    EmuRun r{-1, {}};
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Runs a shell command; what it printed on stdout.
inline std::string command_output(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// A file on a FAT image ("" when missing).
inline std::string volume_file(const std::string& image, const std::string& name) {
    return command_output("MTOOLS_SKIP_CHECK=1 mtype -i '" + image + "' '::" + name + "' 2>/dev/null");
}

// The 16 channel values of the last mixer pass a --channels-log shows.
inline std::vector<long> last_channels(const std::string& log) {
    std::vector<long> values;
    std::istringstream line(log.substr(log.rfind('\n', log.size() - 2) + 1));
    for (std::string field; std::getline(line, field, ',');) values.push_back(std::stol(field));
    if (!values.empty()) values.erase(values.begin());  // the time
    return values;
}

// A copy of the default volume (or of `source`) at `image`, with each (path
// on the volume, content) of `files` put onto it by mcopy.
inline bool default_image_with(const std::string& image,
                               const std::vector<std::pair<std::string, std::string>>& files,
                               const std::string& source = QV_DEFAULT_IMAGE) {
    if (std::system(("cp '" + source + "' '" + image + "'").c_str()) != 0) return false;
    for (const auto& [name, content] : files) {
        const std::string tmp = image + ".put";
        write_file(tmp, content);
        const std::string cmd = "MTOOLS_SKIP_CHECK=1 mcopy -o -i '" + image + "' '" + tmp + "' '::" + name + "'";
        const bool ok = std::system(cmd.c_str()) == 0;
        std::remove(tmp.c_str());
        if (!ok) return false;
    }
    return true;
}

// A script the emulator must refuse: exit status 2 with a message naming the
// line, before the run starts and before any output is written.
struct RefusedScript {
    const char* name;
    const char* script;
    const char* message;  // a part of what it prints
};
inline void expect_refused(std::span<const RefusedScript> rows) {
    const TempDir dir;
    for (const RefusedScript& r : rows) {
        SCOPED_TRACE(r.name);
        write_file(dir / "bad.txt", r.script);
        const EmuRun res =
            run_emu("--headless --until 1 --screen " + dir / "screen.txt" + " --script " + dir / "bad.txt");
        EXPECT_EQ(res.status, 2);
        EXPECT_NE(res.out.find(r.message), std::string::npos) << res.out;
        EXPECT_EQ(res.out.find("power off"), std::string::npos) << "the run must not start";
        EXPECT_NE(access((dir / "screen.txt").c_str(), F_OK), 0) << "nothing may be written";
    }
}

}  // namespace qvtest

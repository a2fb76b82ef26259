// Runs the tazu-emu binary as a user would and collects what it printed.
#pragma once
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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

// The output of a shell command (mtools' checks off, stderr dropped), for
// reading and changing images with mtools.
inline std::string mtools(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(("MTOOLS_SKIP_CHECK=1 " + cmd + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        pclose(p);
    }
    return out;
}
inline bool have_mtools() { return std::system("command -v mcopy >/dev/null 2>&1") == 0; }

}  // namespace qvtest

// Test fixture part: a FAT image in a temp file backing the flash chip, with
// mtools and fsck.fat as the other side. The chip writes through to the file,
// so the tools see what the firmware wrote.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "sim/board/board.h"
#include "sim/chips/spi_flash.h"

namespace qvtest {

inline bool have_tool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Skips the test when a tool the check needs is missing.
#define QV_REQUIRE_TOOLS()                                                                        \
    do {                                                                                          \
        for (const char* t : {"mkfs.fat", "mcopy", "mtype", "mmd", "fsck.fat"})                   \
            if (!qvtest::have_tool(t)) GTEST_SKIP() << t << " is not installed (dosfstools, mtools)"; \
    } while (0)

// Runs a shell command; its output (stdout and stderr) and exit status.
struct Shell {
    int status;
    std::string out;
};
inline Shell shell(const std::string& cmd) {
    Shell r{-1, {}};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class Volume {
  public:
    Volume() {
        char name[] = "/tmp/qv-volume-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) ::close(fd);
        path_ = name;
    }
    ~Volume() { std::remove(path_.c_str()); }
    Volume(const Volume&) = delete;
    const std::string& path() const { return path_; }

    // The default volume the build packed.
    bool copy_default() { return shell("cp " + std::string(QV_DEFAULT_IMAGE) + " " + path_).status == 0; }
    // A fresh volume from mkfs.fat with extra options, of `kbytes`.
    bool mkfs(const std::string& options, unsigned kbytes = 8192) {
        std::remove(path_.c_str());
        return shell("mkfs.fat -C " + options + " " + path_ + " " + std::to_string(kbytes)).status == 0;
    }
    // Runs an mtools command on the image: "mcopy ... ::x" becomes "mcopy -i IMG ... ::x".
    Shell mtool(const std::string& tool, const std::string& args) const {
        return shell("MTOOLS_SKIP_CHECK=1 " + tool + " -i " + path_ + " " + args);
    }
    bool put(const std::string& name, const std::string& content) const {
        const std::string tmp = path_ + ".put";
        std::ofstream(tmp, std::ios::binary) << content;
        const bool ok = mtool("mcopy", "-o " + tmp + " ::" + name).status == 0;
        std::remove(tmp.c_str());
        return ok;
    }
    std::string type(const std::string& name) const { return mtool("mtype", "::" + name).out; }
    Shell fsck() const { return shell("fsck.fat -n " + path_); }

    // Fits the chip over the file from the next power-on on (the file as it is now).
    void fit(uint32_t id = 0xEF4017) {
        const sim::FlashChip chip = *sim::flash_chip_for(id);
        if (auto store = attached(chip)) sim::fit_flash(chip, std::move(store));
    }
    // Puts the powered board's chip over the file now, so the running
    // firmware reads what the tools just wrote.
    void fit_now(uint32_t id = 0xEF4017) {
        const sim::FlashChip chip = *sim::flash_chip_for(id);
        if (auto store = attached(chip)) sim::board().fit_flash(chip, std::move(store));
    }

  private:
    std::shared_ptr<sim::FlashStore> attached(const sim::FlashChip& chip) const {
        auto store = std::make_shared<sim::FlashStore>(chip.bytes);
        const auto err = store->attach(path_, "");
        EXPECT_FALSE(err) << *err;
        return err ? nullptr : store;
    }
    std::string path_;
};

}  // namespace qvtest

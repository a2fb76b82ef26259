// Module image files on a real FAT volume backing the flash chip: built by
// mkfs.fat, filled with mcopy, and fitted again after each change so the
// firmware reads what the tools wrote.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "support/volume.h"

namespace qvtest {

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// An image the build linked against this test executable.
inline std::vector<uint8_t> module_image(const char* name) { return read_bytes(std::string(QV_TEST_MODULES "/") + name); }
inline std::string module_text(const char* name) {
    const std::vector<uint8_t> bytes = module_image(name);
    return {bytes.begin(), bytes.end()};
}
// Where the loader looks for a protocol's image.
inline std::string module_path(u8 protocol) {
    return "protocol/" + std::string(PROTOCOL_GetName(protocol)).substr(0, 8) + ".mod";
}

class ModuleVolume {
  public:
    // A blank volume of the firmware's layout, fitted
    // from the next power-on.
    bool make_blank() {
        if (!vol_.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512")) return false;
        vol_.fit();
        return true;
    }
    // The default volume instead, fitted from the next power-on.
    bool copy_default() {
        if (!vol_.copy_default()) return false;
        vol_.fit();
        return true;
    }
    // Writes a file and puts the chip over the changed volume now.
    void put(const std::string& path, const std::vector<uint8_t>& bytes) {
        if (const size_t slash = path.rfind('/'); slash != std::string::npos)
            vol_.mtool("mmd", "-D s ::" + path.substr(0, slash));  // the folder may be there already
        ASSERT_TRUE(vol_.put(path, std::string(bytes.begin(), bytes.end()))) << path;
        refit();
    }
    void remove(const std::string& path) {
        ASSERT_EQ(vol_.mtool("mdel", "::" + path).status, 0) << path;
        refit();
    }
    Volume& volume() { return vol_; }

  private:
    void refit() { vol_.fit_now(); }
    Volume vol_;
};

}  // namespace qvtest

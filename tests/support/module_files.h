// Module image files for tests: read from the build tree and served to the
// firmware through the stand-in file layer.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "placeholders.h"

namespace qvtest {

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Holds the bytes while the firmware may read them.
class ModuleFiles {
  public:
    ModuleFiles() { clear(); }
    ~ModuleFiles() { clear(); }
    void add(const std::string& path, std::vector<uint8_t> bytes) {
        files_.push_back({path, std::move(bytes)});
        publish();
    }
    void clear() {
        files_.clear();
        publish();
    }

  private:
    struct Entry {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    void publish() {
        for (int i = 0; i < PLACEHOLDER_FILES; ++i) {
            placeholder_files[i] = {};
            if (i < static_cast<int>(files_.size()))
                placeholder_files[i] = {files_[i].path.c_str(), files_[i].bytes.data(),
                                        static_cast<u32>(files_[i].bytes.size())};
        }
    }
    std::vector<Entry> files_;
};

}  // namespace qvtest

// Compares the screen with a checked-in dump in tests/gui/golden/;
// `tools/update-golden` (QV_UPDATE_GOLDEN set) writes the dumps afresh
// instead, to be reviewed as a diff before committing.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/screen.h"

namespace qvtest {

inline void check_golden(const char* name, const std::string& got = screen_text()) {
    const std::string path = std::string(QV_GOLDEN_DIR) + "/" + name + ".txt";
    if (std::getenv("QV_UPDATE_GOLDEN")) {
        std::ofstream(path) << got;
        return;
    }
    std::ifstream in(path);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << name << ": run tools/update-golden and review the diff";
}

}  // namespace qvtest

// The ARM preset's outputs that tazu-emu --arm runs: the firmware image and
// the default volume carrying its module images. Host tests that need them
// skip while that build is missing.
#pragma once
#include <unistd.h>

#include <string>

namespace qvtest {

const std::string kArmElf = QV_ARM_BUILD "/src/firmware.elf";
const std::string kArmVolume = QV_ARM_BUILD "/fs/default.img";

inline bool have_arm_build() { return access(kArmElf.c_str(), R_OK) == 0 && access(kArmVolume.c_str(), R_OK) == 0; }
constexpr char kNoArmBuild[] = "no ARM build (cmake --preset arm && cmake --build --preset arm)";

}  // namespace qvtest

// A power cut at every flash change of a model save (each page program and
// each sector erase, cut before it takes effect): the saved file may be lost,
// but every other file of the default volume reads as before and fsck.fat
// finds the volume clean.
#include <sstream>

#include "config/model.h"
#include "sim/mcu/mcu.h"
#include "storage/fat_support.h"

namespace {

constexpr const char* kSaved = "::/models/model5.ini";

// A model whose text fills most of two sectors of its three-sector file, so
// a save raises the size, erases and programs two sectors and clears the third.
void long_model() {
    clear_model(1);
    std::strcpy(Model.name, "Cut");
    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    for (int i = 0; i < 60; ++i) {
        Mixer& m = Model.mixers[i];
        m.src = 1;
        m.dest = 0;
        m.curve.type = CURVE_13POINT;
        for (int p = 0; p < CURVE_MAX_POINTS; ++p) m.curve.points[p] = static_cast<s8>(p * 9 - i);
    }
}

class PowerCut : public qvtest::FatBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(vol_.copy_default());
        ASSERT_TRUE(vol_.put("models/model5.ini", "name=Old\n" + std::string(10000, '\n')));
        std::istringstream list(vol_.mtool("mdir", "-/ -b ::").out);
        for (std::string path; std::getline(list, path);)
            if (path.back() != '/' && path != kSaved) others_ += " " + path;
        ASSERT_GT(others_.size(), 100u);
    }
    // Every file but the saved one, as mtype prints them in one go.
    std::string others() const { return vol_.mtool("mtype", others_).out; }
    std::string others_;
};

TEST_F(PowerCut, AtEveryFlashChangeOfAModelSaveLeavesTheOtherFilesIntactAndTheVolumeClean) {
    const std::string fresh = qvtest::file_bytes(vol_.path());
    const std::string intact = others();
    ASSERT_EQ(vol_.fsck().status, 0) << vol_.fsck().out;

    ASSERT_EQ(boot(), 1);
    long_model();
    const int start = board().flash().changes();
    ASSERT_EQ(CONFIG_WriteModel(5), 1);
    const int changes = board().flash().changes() - start;
    ASSERT_GT(changes, 20) << "two sectors of page programs, three erases and the size";

    for (int k = 0; k < changes; ++k) {
        SCOPED_TRACE(testing::Message() << "cut at change " << k << " of " << changes);
        qvtest::set_file_bytes(vol_.path(), fresh);
        ASSERT_EQ(boot(), 1);
        long_model();
        board().flash().fail_power_at(board().flash().changes() + k);
        EXPECT_THROW(CONFIG_WriteModel(5), sim::Halt);
        const qvtest::Shell fsck = vol_.fsck();
        EXPECT_EQ(fsck.status, 0) << fsck.out;
        EXPECT_TRUE(others() == intact) << "another file changed";
    }
}

}  // namespace

// Saving over damaged cluster chains: a model file whose chain loops, runs
// into another file or leaves the data area, and one that another chain runs
// into. A save writes nothing into clusters it does not own alone: the file
// is left as it was and the save answers 0, and every other file stays
// intact, as mtype and fsck.fat see them.

#include "config/model.h"
#include "storage/fat_support.h"

namespace {

using qvtest::kSector;
using qvtest::pattern;

class SaveOverChains : public qvtest::FatBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(vol_.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512"));
        ASSERT_EQ(vol_.mtool("mmd", "::models").status, 0);
        ASSERT_TRUE(vol_.put("models/model3.ini", model_));
        ASSERT_TRUE(vol_.put("other.bin", other_));
        ASSERT_TRUE(vol_.put("after.txt", "after\n"));
    }
    // The first cluster of an entry in the directory that starts at `dir_sector`.
    uint32_t first_cluster(uint32_t dir_sector, const char* name11) const {
        for (uint32_t i = 0; i < kSector / 32; ++i) {
            const auto e = image().read(uint64_t{dir_sector} * kSector + i * 32, 32);
            if (std::memcmp(e.data(), name11, 11) == 0) return static_cast<uint32_t>(e[26] | e[27] << 8);
        }
        return 0;
    }
    std::string model_ = "name=Old\n" + std::string(6000, '\n') + "[channel9]\nreverse=1\n";  // two clusters
    std::string other_ = pattern(3 * kSector, 7);
};

TEST_F(SaveOverChains, WritesOnlyIntoClustersTheFileOwnsAlone) {
    struct Chains {
        uint32_t m1, m2, o1, o2, o3;
    };
    struct Row {
        const char* name;
        void (*damage)(const qvtest::Layout&, const qvtest::ImageFile&, const Chains&);
        u8 saved;
    } rows[] = {
        {"intact", [](const qvtest::Layout&, const qvtest::ImageFile&, const Chains&) {}, 1},
        {"loop back to its first cluster",
         [](const qvtest::Layout& l, const qvtest::ImageFile& i, const Chains& c) { l.set_fat(i, c.m2, c.m1); }, 0},
        {"loop on its second cluster",
         [](const qvtest::Layout& l, const qvtest::ImageFile& i, const Chains& c) { l.set_fat(i, c.m2, c.m2); }, 0},
        {"into the middle of another file",
         [](const qvtest::Layout& l, const qvtest::ImageFile& i, const Chains& c) { l.set_fat(i, c.m1, c.o2); }, 0},
        {"another file runs into it",
         [](const qvtest::Layout& l, const qvtest::ImageFile& i, const Chains& c) { l.set_fat(i, c.o3, c.m2); }, 0},
        {"past the data area",
         [](const qvtest::Layout& l, const qvtest::ImageFile& i, const Chains& c) { l.set_fat(i, c.m1, 0xFF0); }, 0},
        {"to a free cluster",
         [](const qvtest::Layout& l, const qvtest::ImageFile& i, const Chains& c) { l.set_fat(i, c.m1, 0); }, 0},
    };
    const std::string fresh = qvtest::file_bytes(vol_.path());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        qvtest::set_file_bytes(vol_.path(), fresh);
        const qvtest::Layout l(image());
        const uint32_t models = first_cluster(l.root, "MODELS     ");
        const uint32_t m1 = first_cluster(l.data + models - 2, "MODEL3  INI");
        const uint32_t o1 = first_cluster(l.root, "OTHER   BIN");
        ASSERT_TRUE(m1 && o1);
        r.damage(l, image(), {m1, m1 + 1, o1, o1 + 1, o1 + 2});
        const std::string before = qvtest::file_bytes(vol_.path());
        const std::string fsck_before = vol_.fsck().out;

        ASSERT_EQ(boot(), 1);
        clear_model(1);
        std::strcpy(Model.name, "New");
        EXPECT_EQ(CONFIG_WriteModel(3), r.saved);
        if (!r.saved) EXPECT_TRUE(qvtest::file_bytes(vol_.path()) == before) << "the volume changed";
        EXPECT_TRUE(vol_.type("other.bin") == other_);
        EXPECT_EQ(vol_.type("after.txt"), "after\n");
        EXPECT_EQ(vol_.fsck().out, fsck_before) << "the save left new faults";
    }
    // The intact row, once more, for what it wrote.
    qvtest::set_file_bytes(vol_.path(), fresh);
    ASSERT_EQ(boot(), 1);
    clear_model(1);
    std::strcpy(Model.name, "New");
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    const std::string text = vol_.type("models/model3.ini");
    EXPECT_EQ(text.rfind("name=New\n", 0), 0u);
    EXPECT_EQ(text.find("[channel9]"), std::string::npos) << "the old second sector was cleared";
    EXPECT_EQ(vol_.fsck().status, 0) << vol_.fsck().out;
}

}  // namespace

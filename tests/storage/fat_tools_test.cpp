// The file layer with real tools on the other side: volumes made by mkfs.fat
// and filled by mtools are listed, read, sought in and rewritten by the
// firmware; fsck.fat and mtype then check what it left.
#include <algorithm>
#include <cstdio>

#include "storage/fat_support.h"

namespace {

using qvtest::pattern;

// One kind of volume and the chip it sits on. The first string goes to mkfs.fat, kbytes is the
// size of the volume alone, without what lies in front of a partition.
struct Geometry {
    const char* name;
    const char* mkfs;
    unsigned kbytes;
    uint32_t chip;
    uint32_t partition_at;  // sectors; 0 = volume at sector 0
    u8 fs_type;
};

// The partitioned volumes are smaller by the sectors in front of them, at 4 KB each: 8 sectors
// take 32 KB off, so that table and volume together still fill 8 MB. The clusters of one, two and
// four sectors make the firmware step both within a cluster and along the chain.
const Geometry kGeometries[] = {
    {"fat12_1spc", "-S 4096 -s 1 -F 12", 8192, 0xEF4017, 0, FS_FAT12},
    {"fat12_2spc", "-S 4096 -s 2 -F 12", 8192, 0xEF4017, 0, FS_FAT12},
    {"fat12_4spc", "-S 4096 -s 4 -F 12", 8192, 0xEF4017, 0, FS_FAT12},
    {"fat16_1spc", "-S 4096 -s 1 -F 16", 16384, 0xEF4018, 0, FS_FAT16},
    {"fat16_on_a_32mb_chip", "-S 4096 -s 1 -F 16", 16384, 0xEF4019, 0, FS_FAT16},
    {"fat12_partitioned", "-S 4096 -s 1 -F 12", 8192 - 4 * 8, 0xEF4017, 8, FS_FAT12},
    {"fat12_2spc_partitioned", "-S 4096 -s 2 -F 12", 8192 - 4 * 16, 0xEF4017, 16, FS_FAT12},
};

// The tools fill part_, and assemble() turns it into vol_, the image the chip is fitted with. Both
// are the same only in content, and only while there is no partition.
class FatWithTools : public qvtest::FatBoard, public ::testing::WithParamInterface<Geometry> {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        const Geometry& g = GetParam();
        // mkfs.fat and mtools work on the bare volume; the partition table is added at the very
        // end, when the files are in place.
        ASSERT_TRUE(part_.mkfs(g.mkfs, g.kbytes)) << g.mkfs;
        ASSERT_TRUE(part_.mtool("mmd", "::/sub ::/sub/deep").status == 0);
        ASSERT_TRUE(part_.put("hello.txt", "hello\nworld\n"));
        ASSERT_TRUE(part_.put("longfilename.txt", "long name\n"));
        ASSERT_TRUE(part_.put("sub/data.bin", data_));
        ASSERT_TRUE(part_.put("sub/deep/noext", "x"));
        ASSERT_TRUE(part_.put("gone.txt", "deleted"));
        // A hole in the chain: the next file fills it and goes on past the others.
        ASSERT_TRUE(part_.put("filler1.bin", pattern(3 * qvtest::kSector, 1)));
        ASSERT_TRUE(part_.put("hole.bin", pattern(2 * qvtest::kSector, 2)));
        ASSERT_TRUE(part_.put("filler2.bin", pattern(qvtest::kSector, 3)));
        // Deleted only after filler2.bin has taken the space behind it, otherwise there would be
        // no gap. gone.txt leaves a deleted entry in the root, which the listing has to pass over.
        ASSERT_TRUE(part_.mtool("mdel", "::hole.bin ::gone.txt").status == 0);
        ASSERT_TRUE(part_.put("frag.bin", frag_));
        assemble(g);
    }
    // The volume alone, or after a partition table in sector 0.
    void assemble(const Geometry& g) {
        if (!g.partition_at) {
            ASSERT_EQ(qvtest::shell("cp " + part_.path() + " " + vol_.path()).status, 0);
            return;
        }
        // notrunc keeps the file at 8 MB, where dd would otherwise cut it at the point it starts
        // writing. seek counts in blocks of 4096 bytes, the same unit as partition_at.
        ASSERT_EQ(qvtest::shell("truncate -s 8M " + vol_.path() + " && dd if=" + part_.path() + " of=" + vol_.path() +
                                " bs=4096 seek=" + std::to_string(g.partition_at) + " conv=notrunc status=none")
                      .status,
                  0);
        // The first entry of the table is at 446, with the type at 4, the start at 8 and the
        // length at 12. For a start at 8 the length is 2040, the rest of the 2048 sectors. put16
        // stores the low byte first, so the sector ends in 55 AA.
        const qvtest::ImageFile img{vol_.path()};
        img.write(446 + 4, {0x01});
        img.put32(446 + 8, g.partition_at);
        img.put32(446 + 12, 2048 - g.partition_at);
        img.put16(510, 0xAA55);
    }
    // The volume file as the tools see it: the partition taken out again.
    const qvtest::Volume& tools_view() {
        // For a partition this overwrites part_ with what is now on the chip, so it is called
        // after the firmware has closed its files. Without one the tools can look at vol_
        // directly.
        const Geometry& g = GetParam();
        if (!g.partition_at) return vol_;
        qvtest::shell("dd if=" + vol_.path() + " of=" + part_.path() + " bs=4096 skip=" +
                      std::to_string(g.partition_at) + " status=none");
        return part_;
    }
    // Neither size is a multiple of the sector: 10000 bytes end 1808 into the third sector, and
    // frag_ ends 123 into its sixth, far more than the two-sector hole can take.
    std::string data_ = pattern(10000, 4);
    std::string frag_ = pattern(5 * qvtest::kSector + 123, 5);
    qvtest::Volume part_;
};

TEST_P(FatWithTools, ListsOnlyLiveShortNames) {
    ASSERT_EQ(boot(GetParam().chip), 1);
    EXPECT_EQ(drive[0].fs_type, GetParam().fs_type);
    std::vector<std::string> root = list("/");
    // Sorted because a new file may take over the entry of a deleted one, so the order in the root
    // depends on the tools. Six names are left: the two deleted files and the long name do not
    // appear.
    std::sort(root.begin(), root.end());
    ASSERT_EQ(root.size(), 6u);
    EXPECT_EQ(root[0], "FILLER1.BIN");
    EXPECT_EQ(root[1], "FILLER2.BIN");
    EXPECT_EQ(root[2], "FRAG.BIN");
    EXPECT_EQ(root[3], "HELLO.TXT");
    EXPECT_EQ(root[4].substr(0, 7), "LONGFI~") << "the 8.3 alias, not the long name";
    EXPECT_EQ(root[5], "SUB/");
    // Not sorted: the directory was made first and its entry stands before the file's.
    EXPECT_EQ(list("sub"), (std::vector<std::string>{"DEEP/", "DATA.BIN"}));
    EXPECT_EQ(list("/SUB/deep"), (std::vector<std::string>{"NOEXT"}));
    EXPECT_EQ(list("nosuch"), (std::vector<std::string>{"(cannot open)"}));
}

TEST_P(FatWithTools, ReadsAndSeeksAcrossSectorsClustersAndFragments) {
    ASSERT_EQ(boot(GetParam().chip), 1);
    tazu_FILE* f = tazu_fopen2(nullptr, "sub/data.bin", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(read_all(f) == data_);
    struct Seek {
        s32 offset;
        int whence;
        // The steps build on each other. The read after -10 from the end takes the last ten bytes
        // and stops at 10000, from where -4000 lands on 6000. A target past the end, such as
        // 20000, is cut to the size.
        s32 lands;
    } seeks[] = {{5000, TAZU_SEEK_SET, 5000}, {-10, TAZU_SEEK_END, 9990}, {-4000, TAZU_SEEK_CUR, 6000},
                 {4096, TAZU_SEEK_SET, 4096}, {20000, TAZU_SEEK_SET, 10000}, {0, TAZU_SEEK_SET, 0}};
    for (const Seek& s : seeks) {
        SCOPED_TRACE(s.offset);
        EXPECT_EQ(tazu_fseek(f, s.offset, s.whence), s.lands);
        char buf[300];
        const size_t n = std::min<size_t>(sizeof buf, data_.size() - static_cast<size_t>(s.lands));
        // A read that gets at least one byte reports the full 300, even where only ten were left;
        // at the end it reports 0. The contents are therefore compared over n bytes.
        EXPECT_EQ(tazu_fread(buf, 1, sizeof buf, f), n ? sizeof buf : 0u);
        EXPECT_TRUE(std::string(buf, n) == data_.substr(static_cast<size_t>(s.lands), n));
    }
    tazu_fclose(f);
    f = tazu_fopen2(nullptr, "FRAG.BIN", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(read_all(f) == frag_);
    // From the end back to the fifth sector, which lies behind the part that fits the hole, so the
    // seek has to follow the chain across the break.
    EXPECT_EQ(tazu_fseek(f, 4 * 4096 + 7, TAZU_SEEK_SET), 4 * 4096 + 7);
    char c;
    EXPECT_EQ(tazu_fread(&c, 1, 1, f), 1u);
    EXPECT_EQ(c, frag_[4 * 4096 + 7]);
    tazu_fclose(f);
}

TEST_P(FatWithTools, RewritesLeaveAVolumeTheToolsAccept) {
    ASSERT_EQ(boot(GetParam().chip), 1);
    // Seed 9 in place of 5 shifts each byte by 28, so no byte of the old text can pass for the new
    // one.
    const std::string new_frag = pattern(frag_.size(), 9);
    tazu_FILE* f = tazu_fopen2(nullptr, "frag.bin", "r+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(tazu_fwrite(new_frag.data(), 1, new_frag.size(), f), new_frag.size());
    tazu_fclose(f);

    f = tazu_fopen2(nullptr, "hello.txt", "w");
    ASSERT_NE(f, nullptr);
    // The 12 bytes of hello.txt are raised to one below the sector end, and the four bytes of
    // "bye" with its newline leave 4091 zeros in the file the tools read.
    EXPECT_EQ(f->fsize, 4095u);
    for (const char* p = "bye\n"; *p; ++p) EXPECT_EQ(tazu_fputc(*p, f), *p);
    tazu_fclose(f);

    const qvtest::Volume& v = tools_view();
    const qvtest::Shell fsck = v.fsck();
    EXPECT_EQ(fsck.status, 0) << fsck.out;
    // The messages are searched as well as the status, so a report with this word fails the test
    // even if fsck.fat ends with 0.
    EXPECT_EQ(fsck.out.find("differs"), std::string::npos) << fsck.out;
    EXPECT_TRUE(v.type("frag.bin") == new_frag);
    EXPECT_TRUE(v.type("hello.txt") == "bye\n" + std::string(4091, '\0'));
    // The files next to the rewritten ones are compared in full, as a write along a wrong chain
    // would land in them while the volume could still look sound.
    EXPECT_TRUE(v.type("sub/data.bin") == data_) << "an unrelated file changed";
    EXPECT_TRUE(v.type("filler2.bin") == pattern(qvtest::kSector, 3));
}

// The row names become part of the test names, so they have to be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Volumes, FatWithTools, ::testing::ValuesIn(kGeometries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

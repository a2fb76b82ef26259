// Damaged volumes: impossible boot sectors, broken and looping chains,
// truncated files. Each ends in the error code the layer gives, with no
// access outside the chip (the suite also runs under ASan).
#include "storage/fat_support.h"
#include "target/drivers/filesystems/petit_fat/pff.h"

namespace {

using qvtest::ImageFile;
using qvtest::kSector;

// Gives the tests a small volume with known files and the means to find where the tools put them,
// so that single FAT links and directory fields can be patched by number. Patching comes before
// boot(), since image() works on the file behind the chip.
class FatDamage : public qvtest::FatBoard {
  protected:
    // No volume is made here: several tests need a fresh one for each row of their table and call
    // make_volume() themselves.
    void SetUp() override { QV_REQUIRE_TOOLS(); }
    // With one sector per cluster, a.bin takes three clusters. They are handed out in a row on the
    // new volume, and the tests count on that when they use a + 1 for its second cluster. The
    // ASSERT macros leave only this helper, not the test that called it.
    void make_volume() {
        ASSERT_TRUE(vol_.mkfs("-S 4096 -s 1 -F 12"));
        ASSERT_TRUE(vol_.mtool("mmd", "::/loop").status == 0);
        ASSERT_TRUE(vol_.put("a.bin", qvtest::pattern(3 * kSector, 1)));
        ASSERT_TRUE(vol_.put("b.txt", "b\n"));
    }
    // Gives the mount's own error code, which FS_Init reduces to 1 or 0.
    static FRESULT mount() {
        FATFS fs{};
        return pf_mount(&fs);
    }
    // First cluster of a root entry (found by name).
    uint32_t first_cluster(const char* name11) const {
        // The name is compared as the entry stores it: eight characters and three, padded with
        // blanks and without the dot. Bytes 26 and 27 of the entry hold the cluster, low byte
        // first. The answer 0 means not found, as data clusters start at 2.
        const qvtest::Layout l(image());
        for (uint32_t i = 0; i < 512; ++i) {
            const auto e = image().read(uint64_t{l.root} * kSector + i * 32, 32);
            if (std::memcmp(e.data(), name11, 11) == 0) return static_cast<uint32_t>(e[26] | e[27] << 8);
        }
        return 0;
    }
    // The same search, but giving the byte offset of the entry in the image, so that a field
    // inside it can be patched.
    uint64_t entry_of(const char* name11) const {
        const qvtest::Layout l(image());
        for (uint32_t i = 0; i < 512; ++i) {
            const uint64_t at = uint64_t{l.root} * kSector + i * 32;
            if (std::memcmp(image().read(at, 11).data(), name11, 11) == 0) return at;
        }
        return 0;
    }
};

// Each row spoils one thing in sector 0 of a good volume. The intact row shows that the others
// fail because of their patch and not because of the setup.
TEST_F(FatDamage, ImpossibleBootSectorsAreNoFilesystem) {
    struct Row {
        const char* name;
        void (*patch)(const ImageFile&);
        FRESULT res;
    } rows[] = {
        {"intact", [](const ImageFile&) {}, FR_OK},
        {"erased chip", [](const ImageFile& i) { i.write(0, std::vector<uint8_t>(kSector, 0)); }, FR_NO_FILESYSTEM},
        {"no FA, partition type 0", [](const ImageFile& i) { i.write(54, {'X', 'X'}); }, FR_NO_FILESYSTEM},
        {"sectors per cluster 0", [](const ImageFile& i) { i.write(13, {0}); }, FR_NO_FILESYSTEM},
        {"sectors per cluster 3", [](const ImageFile& i) { i.write(13, {3}); }, FR_NO_FILESYSTEM},
        {"no reserved sector", [](const ImageFile& i) { i.put16(14, 0); }, FR_NO_FILESYSTEM},
        {"no FAT", [](const ImageFile& i) { i.write(16, {0}); }, FR_NO_FILESYSTEM},
        {"FAT past the volume", [](const ImageFile& i) { i.put16(22, 3000); }, FR_NO_FILESYSTEM},
        {"root past the volume",
         [](const ImageFile& i) {
             // 0xFF80 entries of 32 bytes fill 511 sectors. With the reserved sector and the FAT
             // in front of them, the root ends past the 512 sectors claimed in the next line.
             i.put16(17, 0xFF80);
             i.put16(19, 512);
         },
         FR_NO_FILESYSTEM},
        {"no root entries", [](const ImageFile& i) { i.put16(17, 0); }, FR_NO_FILESYSTEM},
        {"total below the metadata", [](const ImageFile& i) { i.put16(19, 5); }, FR_NO_FILESYSTEM},
        {"volume larger than the chip",
         [](const ImageFile& i) {
             // The 32-bit total counts only while the 16-bit one is 0, so both fields are set.
             i.put16(19, 0);
             i.put32(32, 0x00FFFFFF);
         },
         FR_NO_FILESYSTEM},
        {"partition past the chip",
         [](const ImageFile& i) {
             // Without its type string sector 0 no longer passes for a boot sector, and the mount
             // turns to the partition table. The entry starts at sector 0x100000, while the chip
             // has 2048.
             i.write(54, {'X', 'X'});
             i.write(446 + 4, {6});
             i.put32(446 + 8, 0x100000);
         },
         FR_NO_FILESYSTEM},
        {"partition onto an erased sector",
         [](const ImageFile& i) {
             // Here the start lies inside the chip, at sector 100, well behind the few small
             // files, where there is no boot sector to find.
             i.write(54, {'X', 'X'});
             i.write(446 + 4, {6});
             i.put32(446 + 8, 100);
         },
         FR_NO_FILESYSTEM},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Made anew for each row, otherwise the patch of the row before would still be in place.
        make_volume();
        r.patch(image());
        boot();
        EXPECT_EQ(mount(), r.res);
        EXPECT_EQ(FS_Init(), r.res == FR_OK ? 1 : 0);
    }
}

// A boot sector alone on a 16 MB chip, with `clusters` clusters.
void craft_fat(const ImageFile& img, uint32_t clusters, uint8_t fat_sectors) {
    // Bytes 11 and 12, the sector size, stay 0, and the rows that expect FR_OK mount all the same.
    std::vector<uint8_t> b(512, 0);
    // The string names neither FAT12 nor FAT16, so the type can come only from the cluster count.
    std::memcpy(&b[54], "FAT     ", 8);
    b[13] = 1;      // sectors per cluster
    b[14] = 1;      // reserved
    b[16] = 1;      // FATs
    b[17] = 128;    // root entries: one sector
    b[22] = fat_sectors;
    // One reserved sector, the FAT, one root sector, then the clusters: 4090 clusters with 2 FAT
    // sectors make 4094, which still fits the 4096 sectors of the chip.
    const uint32_t total = 1 + fat_sectors + 1 + clusters;
    b[19] = static_cast<uint8_t>(total);
    b[20] = static_cast<uint8_t>(total >> 8);
    b[510] = 0x55;
    b[511] = 0xAA;
    img.write(0, b);
}

// The border is between 4084 and 4085 clusters. At 4090 a FAT16 needs 4092 entries of two bytes,
// or 8184 bytes: two sectors hold them, one sector has room for 2048 entries only.
TEST_F(FatDamage, TheClusterCountAloneDecidesTheFatType) {
    struct Row {
        uint32_t clusters;
        uint8_t fat_sectors;
        FRESULT res;
        u8 type;
    } rows[] = {{4084, 2, FR_OK, FS_FAT12},
                {4085, 2, FR_OK, FS_FAT16},
                {4090, 2, FR_OK, FS_FAT16},
                {4090, 1, FR_NO_FILESYSTEM, 0}};  // a FAT too small for its clusters
    for (const Row& r : rows) {
        SCOPED_TRACE(r.clusters);
        // Cutting the file to nothing first drops the old contents, so that growing it to 16 MB
        // leaves zeros everywhere but in the crafted sector.
        ASSERT_EQ(qvtest::shell("truncate -s 0 " + vol_.path() + " && truncate -s 16M " + vol_.path()).status, 0);
        craft_fat(image(), r.clusters, r.fat_sectors);
        boot(0xEF4018);
        FATFS fs{};
        EXPECT_EQ(pf_mount(&fs), r.res);
        EXPECT_EQ(fs.fs_type, r.type);
        if (r.res == FR_OK) {
            // Entries 0 and 1 of a FAT stand for no cluster, hence the 2 on top.
            EXPECT_EQ(fs.n_fatent, r.clusters + 2);
        }
    }
}

// The directory still gives a.bin three sectors, so a reader may not take the broken chain for the
// end of the file: the result is -1, not 0. Opening succeeds in each row, and the damage shows
// only on reading.
TEST_F(FatDamage, BrokenChainsEndReadsWithADiskErrorAndCloseTheFile) {
    struct Row {
        const char* name;
        uint32_t link;  // what a.bin's first FAT entry is set to (0xFFFF: its first cluster set to 1)
        size_t readable;
    } rows[] = {
        {"first cluster invalid", 0xFFFF, 0},
        {"chain to a free cluster", 0, kSector},
        {"chain past the last cluster", 0xFF0, kSector},
        {"chain ends early (truncated file)", 0xFFF, kSector},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        make_volume();
        const uint32_t c = first_cluster("A       BIN");
        // 0xFFFF cannot be meant as a link, since FAT12 entries have 12 bits. It marks the row
        // that patches the directory entry, where 1 lies below the first data cluster.
        if (r.link == 0xFFFF) image().put16(entry_of("A       BIN") + 26, 1);
        else qvtest::Layout(image()).set_fat(image(), c, r.link);
        ASSERT_EQ(boot(), 1);
        tazu_FILE* f = tazu_fopen2(nullptr, "a.bin", "r");
        ASSERT_NE(f, nullptr);
        std::string buf(3 * kSector, 0);
        size_t got = 0;
        int n;
        while ((n = _read_r(f, buf.data() + got, kSector)) > 0) got += static_cast<size_t>(n);
        // What came before the break has been delivered: the first sector where the first link is
        // bad, nothing where the start itself is.
        EXPECT_EQ(got, r.readable);
        EXPECT_EQ(n, -1);
        EXPECT_EQ(f->flag & FA_OPENED, 0) << "the file is closed";
        EXPECT_EQ(_read_r(f, buf.data(), 1), -1);
        EXPECT_EQ(tazu_fseek(f, 0, TAZU_SEEK_SET), -1);
    }
}

TEST_F(FatDamage, LoopingChainsStayBounded) {
    make_volume();
    const qvtest::Layout l(image());
    const uint32_t a = first_cluster("A       BIN");
    // The chain now goes a, a + 1, a, a + 1 and so on, so only the size in the directory entry can
    // end a read.
    l.set_fat(image(), a + 1, a);  // a.bin's chain runs back to its start
    const uint32_t dir = first_cluster("LOOP       ");
    l.set_fat(image(), dir, dir);  // the directory chains to itself
    // Its entries, never ending: every one a copy of the first.
    image().write(l.cluster(dir) + 64, std::vector<uint8_t>(kSector - 64, 0x41));
    ASSERT_EQ(boot(), 1);

    tazu_FILE* f = tazu_fopen2(nullptr, "a.bin", "r");
    ASSERT_NE(f, nullptr);
    std::string buf(4 * kSector, 0);
    // tazu_fread answers with the full count asked for even when fewer bytes were left. The
    // position tells the truth: 12288 of the 16384.
    EXPECT_EQ(tazu_fread(buf.data(), 1, buf.size(), f), buf.size());
    EXPECT_EQ(tazu_ftell(f), static_cast<s32>(3 * kSector)) << "bounded by the size";
    tazu_fclose(f);

    ASSERT_TRUE(FS_OpenDir("loop"));
    char name[13];
    // Nothing in this loop ends it, so the limit has to come from FS_ReadDir. The open of a
    // missing name further down has to get out of the same circle.
    int entries = 0;
    while (FS_ReadDir(name)) ++entries;
    EXPECT_LE(entries, 65536);
    EXPECT_EQ(tazu_fopen2(nullptr, "loop/nosuch.txt", "r"), nullptr);
}

TEST_F(FatDamage, AWriteStopsWhereAnotherChainLeadsIn) {
    make_volume();
    const qvtest::Layout l(image());
    const uint32_t a = first_cluster("A       BIN");
    const uint32_t b = first_cluster("B       TXT");
    l.set_fat(image(), b, a + 1);  // b.txt's chain runs on into a.bin's second cluster
    ASSERT_EQ(boot(), 1);
    tazu_FILE* f = tazu_fopen2(nullptr, "a.bin", "r+");
    ASSERT_NE(f, nullptr);
    const std::string text(kSector + 200, 'x');
    // The first sector is stored before the second cluster is refused, yet the call answers -1 and
    // not the part written.
    EXPECT_EQ(_write_r(f, text.data(), text.size()), -1);
    EXPECT_EQ(f->flag & FA_OPENED, 0) << "the file is closed";
    const auto second = image().read(l.cluster(a + 1), 200);
    // The same length and seed as in make_volume(). The comparison casts to uint8_t because a
    // plain char may be negative from 0x80 on and would then never equal the byte read.
    const std::string was = qvtest::pattern(3 * kSector, 1);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), was.begin() + kSector,
                           [](uint8_t x, char y) { return x == static_cast<uint8_t>(y); }))
        << "the shared cluster was written";
    EXPECT_EQ(image().read(l.cluster(a), kSector), std::vector<uint8_t>(kSector, 'x'))
        << "its own cluster takes the text";
}

// A second way in is a FAT link from another chain to one of the file's own clusters. a.bin is 40
// clusters long, so that by the row names the check needs more than one pass, and the rows put the
// link at both ends and in between.
TEST_F(FatDamage, TheChainCheckFindsASecondWayInAnywhereAlongALongFile) {
    struct Row {
        const char* name;
        int shared;  // index of a.bin's cluster that b.txt's chain runs into, -1 none
        int result;
    } rows[] = {{"intact", -1, 0}, {"first cluster", 0, -1}, {"in the first pass", 5, -1},
                {"in the second pass", 17, -1}, {"the last cluster", 39, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // make_volume() is not used because its a.bin has only three clusters. The new volume
        // again gives a.bin its clusters in a row, which makes a + shared the cluster of that
        // index.
        ASSERT_TRUE(vol_.mkfs("-S 4096 -s 1 -F 12"));
        ASSERT_TRUE(vol_.put("a.bin", qvtest::pattern(40 * kSector, 2)));
        ASSERT_TRUE(vol_.put("b.txt", "b\n"));
        const uint32_t a = first_cluster("A       BIN");
        if (r.shared >= 0)
            qvtest::Layout(image()).set_fat(image(), first_cluster("B       TXT"), a + static_cast<uint32_t>(r.shared));
        ASSERT_EQ(boot(), 1);
        tazu_FILE* f = tazu_fopen2(nullptr, "a.bin", "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(fcheck_chain(f), r.result);
        tazu_fclose(f);
    }
}

}  // namespace

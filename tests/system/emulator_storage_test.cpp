// The volume as a user hands it to tazu-emu: created from the default volume
// when missing, refused when it has the wrong size, written through as the
// run goes, and a blank one sending the firmware into USB mode.
#include <gtest/gtest.h>

#include "support/emu_run.h"

namespace {

using qvtest::run_emu;
using qvtest::TempDir;

// Runs a shell command and returns what it prints, with stderr folded in so that a tool's
// complaint shows up in the failing comparison. The exit status is dropped and a failed popen
// gives an empty string, so callers judge by the text alone.
std::string output_of(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Every path on a volume and the transmitter settings file.
std::string files(const std::string& img) {
    // Set for the one command it prefixes: mtools then skips most of its sanity checks on the
    // volume's layout.
    const std::string m = "MTOOLS_SKIP_CHECK=1 ";
    // The bare recursive listing has paths but no sizes, dates or free space, so volumes of
    // different capacity compare equal when they hold the same files.
    return output_of(m + "mdir -/ -b -i " + img + " ::/") + output_of(m + "mtype -i " + img + " ::/tx.ini");
}

TEST(EmulatorStorage, AMissingImageIsCreatedFromTheDefaultVolume) {
    TempDir dir;
    const qvtest::EmuRun res = run_emu("--headless --until 0.5 --image " + dir / "new.img");
    ASSERT_EQ(res.status, 0) << res.out;
    // Byte for byte, so this also shows that the run itself wrote nothing to the new volume.
    EXPECT_EQ(qvtest::read_file(dir / "new.img"), qvtest::read_file(QV_DEFAULT_IMAGE));
    EXPECT_EQ(res.out.find("USB"), std::string::npos) << res.out;
}

TEST(EmulatorStorage, AMissingImageOfAnotherChipSizeHoldsTheDefaultFiles) {
    // The FAT width follows the cluster count, and FAT16 starts at 4085 clusters. With 4096-byte
    // sectors 512 KB is 128 sectors and 2 MB is 512, so both must be FAT12; 16 MB is 4096 sectors,
    // enough to cross the limit.
    struct Row {
        const char* flash_id;
        size_t bytes;
        const char* fat;  // as fsck.fat -v names it
    } rows[] = {{"EF4013", 512u << 10, "12 bit entries"},
                {"C22015", 2u << 20, "12 bit entries"},
                {"EF4018", 16u << 20, "16 bit entries"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flash_id);
        // A new directory for each row keeps the image missing; one left by the row before would
        // have another chip's size.
        TempDir dir;
        const std::string img = dir / "new.img";
        const qvtest::EmuRun res = run_emu("--headless --until 0.5 --flash-id " + std::string(r.flash_id) +
                                           " --image " + img + " --channels-log " + dir / "ch.log");
        ASSERT_EQ(res.status, 0) << res.out;
        EXPECT_EQ(res.out.find("USB"), std::string::npos) << "the firmware mounts it\n" << res.out;
        EXPECT_EQ(qvtest::read_file(img).size(), r.bytes);
        const std::string fsck = output_of("fsck.fat -n -v " + img);
        EXPECT_NE(fsck.find(r.fat), std::string::npos) << fsck;
        EXPECT_NE(fsck.find("4096 bytes per logical sector"), std::string::npos) << fsck;
        EXPECT_EQ(files(img), files(QV_DEFAULT_IMAGE)) << "the default files";
    }
}

// A blank start is no error: the exit status stays 0, and the output has to carry both the reason
// and the USB mode that follows.
TEST(EmulatorStorage, AChipTooSmallForTheDefaultFilesStartsBlankAndSaysSo) {
    TempDir dir;
    const qvtest::EmuRun res = run_emu("--headless --until 0.5 --flash-id BF48 --image " + dir / "new.img");
    EXPECT_EQ(res.status, 0) << res.out;
    EXPECT_NE(res.out.find("new.img: the default files do not fit a 64 KB chip; the new volume is blank"),
              std::string::npos)
        << res.out;
    EXPECT_NE(res.out.find("USB mass-storage mode"), std::string::npos) << res.out;
}

TEST(EmulatorStorage, AnImageOfTheWrongSizeIsRefusedByName) {
    TempDir dir;
    qvtest::write_file(dir / "small.img", std::string(4096, '\0'));
    const qvtest::EmuRun res = run_emu("--headless --until 0.5 --image " + dir / "small.img");
    // Status 1 is for an image that cannot be used; a malformed option gives 2.
    EXPECT_EQ(res.status, 1);
    EXPECT_NE(res.out.find(dir / "small.img"), std::string::npos) << res.out;
    EXPECT_EQ(qvtest::read_file(dir / "small.img").size(), 4096u) << "left as it was";
}

TEST(EmulatorStorage, BlankOrUnformattedVolumesGoToUsbMode) {
    // The bytes column is the image size the emulator expects, which for the last row is not the
    // chip's: three address bytes reach 2^24 bytes, 16 MB of the 32.
    struct Row {
        const char* name;
        const char* flash_id;
        size_t bytes;
    } rows[] = {{"8 MB blank", "EF4017", 8u << 20}, {"2 MB word-step chip", "BF2541", 2u << 20},
                {"64 KB byte-step chip", "BF48", 64u << 10},
                {"32 MB chip: the 16 MB its 3-byte addresses reach", "EF4019", 16u << 20}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        qvtest::write_file(dir / "blank.img", std::string(r.bytes, '\0'));
        const qvtest::EmuRun res = run_emu("--headless --until 1 --flash-id " + std::string(r.flash_id) +
                                           " --image " + dir / "blank.img");
        EXPECT_EQ(res.status, 0) << res.out;
        // The time is matched as a prefix, so anything from 0.1 s up to 0.2 s passes.
        EXPECT_NE(res.out.find("USB mass-storage mode at 0.1"), std::string::npos) << res.out;
    }
}

TEST(EmulatorStorage, ARunThatChangesNothingLeavesTheImageAsItWas) {
    TempDir dir;
    qvtest::write_file(dir / "s.txt", "0.2 power off\n");
    // This run creates the image and goes through its own power-off, so whatever that saves is
    // already part of the baseline read next.
    ASSERT_EQ(run_emu("--headless --until 0.5 --image " + dir / "v.img").status, 0);
    const std::string before = qvtest::read_file(dir / "v.img");
    // No --until here: the script's power off at 0.2 s ends the run.
    const qvtest::EmuRun res = run_emu("--headless --script " + dir / "s.txt" + " --image " + dir / "v.img");
    EXPECT_EQ(res.status, 0) << res.out;
    EXPECT_EQ(qvtest::read_file(dir / "v.img"), before) << "an unchanged record is not written";
}

TEST(EmulatorStorage, MalformedFlashIdsAreBadOptions) {
    // The last two have the right length of six, so a length check alone would pass them, and a
    // strtoul-style parser would take the sign and the 0x prefix.
    for (const char* id : {"EF40171", "EF401", "zz4017", "+EF401", "0x4017"}) {
        SCOPED_TRACE(id);
        const qvtest::EmuRun res = run_emu(std::string("--flash-id ") + id);
        EXPECT_EQ(res.status, 2);
        EXPECT_NE(res.out.find("--flash-id"), std::string::npos) << res.out;
    }
}

// A trim step at 0.3 s makes the model differ, so power-off saves it.
TEST(EmulatorStorage, AChipOutsideTheTableIsReadButNeverWritten) {
    struct Row {
        const char* flash_id;
        bool written;
    } rows[] = {{"EF4017", true}, {"123456", false}, {"C2AB17", false}, {"EF40", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flash_id);
        TempDir dir;
        qvtest::write_file(dir / "s.txt", "0.3 tap TRIMLV+\n");
        const std::string image = dir / "v.img";
        // The image is made with the default chip and without the script, so the baseline lacks
        // the trim step and only the second run's chip varies.
        ASSERT_EQ(run_emu("--headless --until 0.2 --image " + image).status, 0);
        const std::string before = qvtest::read_file(image);
        const qvtest::EmuRun res = run_emu("--headless --until 1.5 --flash-id " + std::string(r.flash_id) +
                                           " --script " + dir / "s.txt" + " --image " + image);
        EXPECT_EQ(res.status, 0) << res.out;
        EXPECT_EQ(res.out.find("USB"), std::string::npos) << "the volume still mounts: " << res.out;
        // Compared with the flag, so one check covers both directions: the known chip must change
        // the image and the others must not.
        EXPECT_EQ(qvtest::read_file(image) != before, r.written);
    }
}

}  // namespace

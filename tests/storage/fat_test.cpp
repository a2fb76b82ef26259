// The file layer's rules on a small mkfs.fat volume: sizes raised by "w",
// sector-wise rewrites, paths, handles, line reads, clearing; and damaged
// volumes and chains that must end in an error code, never a stray access.
#include <cstring>

#include "storage/fat_support.h"
#include "target/drivers/filesystems/petit_fat/pff.h"

namespace {

using qvtest::pattern;

// The files cover the sizes that matter: part of a sector, exactly one, none, and two.
class Fat : public qvtest::FatBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(vol_.mkfs("-S 4096 -s 1 -F 12"));
        ASSERT_TRUE(vol_.mtool("mmd", "::/sub").status == 0);
        ASSERT_TRUE(vol_.put("small.txt", std::string(100, 'a')));
        ASSERT_TRUE(vol_.put("exact.bin", std::string(4096, 'e')));
        ASSERT_TRUE(vol_.put("empty.txt", ""));
        ASSERT_TRUE(vol_.put("two.bin", two_));
        ASSERT_TRUE(vol_.put("sub/lines.txt", lines_));
    }
    std::string two_ = pattern(8192, 1);
    // The long line exceeds the 200-byte buffer of the line test, an empty line follows it, and
    // the last line has no newline.
    std::string lines_ = "first\n" + std::string(250, 'L') + "\n\nlast";
};

// A size inside a sector goes up to one byte short of the sector end, so 100 becomes 4095. A size
// that already fills its sector stays, and an empty file stays empty and can take no text at all.
TEST_F(Fat, WriteModeRaisesTheSizeToItsSectorEndAndNeverLengthens) {
    ASSERT_EQ(boot(), 1);
    struct Row {
        const char* path;
        u32 before, after;
    } rows[] = {{"small.txt", 100, 4095}, {"exact.bin", 4096, 4096}, {"empty.txt", 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        tazu_FILE* f = tazu_fopen2(nullptr, r.path, "w");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->fsize, r.after);
        const std::string big(5000, 'z');
        // Running into the end is not an error here: the call answers with the number of bytes
        // that fitted, not with -1.
        EXPECT_EQ(_write_r(f, big.data(), 5000), static_cast<int>(r.after)) << "cut at the recorded size";
        EXPECT_EQ(tazu_fputc('!', f), -1) << "at the end nothing more is stored";
        tazu_fclose(f);
        // mtype goes by the size in the directory entry, so this shows that the raised size
        // reached the flash and not just the open structure.
        EXPECT_EQ(vol_.type(r.path).size(), r.after) << "the size a computer reads";
    }
    tazu_FILE* f = tazu_fopen2(nullptr, "two.bin", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fsize, 8192u) << "r keeps the size";
    tazu_fclose(f);
}

// Ten bytes written at the start cost the other 4086 of that sector, which read as zeros
// afterwards. The second sector is never entered and keeps its contents.
TEST_F(Fat, AWriteEntersASectorByErasingItWhole) {
    ASSERT_EQ(boot(), 1);
    tazu_FILE* f = tazu_fopen2(nullptr, "two.bin", "r+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(tazu_fwrite("0123456789", 1, 10, f), 10u);
    tazu_fclose(f);
    const std::string now = vol_.type("two.bin");
    ASSERT_EQ(now.size(), 8192u);
    EXPECT_EQ(now.substr(0, 10), "0123456789");
    EXPECT_TRUE(now.substr(10, 4086) == std::string(4086, '\0'));
    EXPECT_TRUE(now.substr(4096) == two_.substr(4096));
}

// The second write begins at offset 9, inside the sector. Were the sector erased again at that
// point, record-1 would be gone.
TEST_F(Fat, AReopenedFileIsWrittenOnInPlaceAfterItsLastRecord) {
    ASSERT_EQ(boot(), 1);
    FATFS log{};
    tazu_finit(&log, "");
    tazu_FILE* f = tazu_fopen2(&log, "two.bin", "r+");
    ASSERT_NE(f, nullptr);
    tazu_fwrite("record-1;", 1, 9, f);
    tazu_fclose(f);
    f = tazu_fopen2(&log, "two.bin", "r+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(tazu_fseek(f, 9, TAZU_SEEK_SET), 9);
    tazu_fwrite("record-2;", 1, 9, f);
    tazu_fclose(f);
    // The length of 20 is given because the literal contains zero bytes, which would otherwise end
    // the string. The two zeros show that nothing follows the second record.
    EXPECT_EQ(vol_.type("two.bin").substr(0, 20), std::string("record-1;record-2;\0\0", 20));
}

// FR_NO_PATH means that a part before the last one is missing or is not a directory. FR_NO_FILE
// means that the last part is missing or is itself a directory.
TEST_F(Fat, PathsResolveCaseFreeAndRefuseWhatIsNoFile) {
    ASSERT_EQ(boot(), 1);
    struct Row {
        const char* path;
        FRESULT res;
    } rows[] = {
        {"small.txt", FR_OK},        {"SMALL.TXT", FR_OK},          {"/Small.Txt", FR_OK},
        {"  /sub/lines.txt", FR_OK}, {"sub/LINES.TXT", FR_OK},      {"smallish.txt", FR_NO_FILE},
        {"smalltext.txt", FR_NO_FILE}, {"small.text", FR_NO_FILE},  {"small.t.x", FR_NO_FILE},
        {"sub", FR_NO_FILE},         {"/", FR_NO_FILE},             {"nosuch/x.txt", FR_NO_PATH},
        {"small.txt/x", FR_NO_PATH}, {"sub/nosuch", FR_NO_FILE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        // pf_open takes no structure of its own, so the one it works on is selected first.
        pf_switchfile(&drive[0]);
        EXPECT_EQ(pf_open(r.path), r.res);
    }
    // Clears what the direct pf_open calls left behind, so that the open below fails because "sub"
    // is a directory and not because the structure still counts as in use.
    drive[0].flag = 0;
    EXPECT_EQ(tazu_fopen2(nullptr, "sub", "r"), nullptr);
}

// Passing nullptr uses the one shared structure, which refuses a second file while it is open.
// Files with their own FATFS are not bound by that.
TEST_F(Fat, OwnStructuresKeepFilesOpenSideBySide) {
    ASSERT_EQ(boot(), 1);
    tazu_FILE* shared = tazu_fopen2(nullptr, "small.txt", "r");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(tazu_fopen2(nullptr, "exact.bin", "r"), nullptr) << "the shared structure holds one file";
    FATFS a{}, b{};
    tazu_finit(&a, "");
    tazu_finit(&b, "");
    tazu_FILE* fa = tazu_fopen2(&a, "two.bin", "r+");
    tazu_FILE* fb = tazu_fopen2(&b, "exact.bin", "r+");
    ASSERT_TRUE(fa && fb);
    // Writing single bytes in turn makes the layer change files at each call. A position or sector
    // kept in common would mix the two texts or erase one of them.
    for (int i = 0; i < 20; ++i) {
        tazu_fputc('A' + i, fa);
        tazu_fputc('a' + i, fb);
    }
    char c;
    // The shared file has been open all along and must still stand at its first byte.
    EXPECT_EQ(tazu_fread(&c, 1, 1, shared), 1u);
    EXPECT_EQ(c, 'a');
    tazu_fclose(fa);
    tazu_fclose(fb);
    tazu_fclose(shared);
    EXPECT_EQ(vol_.type("two.bin").substr(0, 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(vol_.type("exact.bin").substr(0, 20), "abcdefghijklmnopqrst");
}

TEST_F(Fat, LineReadsStopAfterTheNewlineAndCutLongLines) {
    ASSERT_EQ(boot(), 1);
    tazu_FILE* f = tazu_fopen2(nullptr, "sub/lines.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[200];
    // nullptr marks the two pieces of the long line. The buffer takes 199 characters and a
    // terminator, so the first piece is 199 letters and the second is the other 51 with the
    // newline.
    const char* expect[] = {"first\n", nullptr, nullptr, "\n", "last"};
    std::string long_line;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(tazu_fgets(line, sizeof line, f), line);
        if (expect[i]) EXPECT_STREQ(line, expect[i]);
        else long_line += line;
    }
    EXPECT_EQ(long_line, std::string(250, 'L') + "\n");
    // "last" was returned although no newline ends it; only the call after it reports the end.
    EXPECT_EQ(tazu_fgets(line, sizeof line, f), nullptr);
    tazu_fclose(f);
}

TEST_F(Fat, ALineRunsOnAcrossASectorAndErasedBytesReadAsEmptyLines) {
    ASSERT_EQ(boot(), 1);
    tazu_FILE* f = tazu_fopen2(nullptr, "two.bin", "r+");
    ASSERT_NE(f, nullptr);
    // The second line starts at 4091, so "split" are the last five bytes of the first sector and
    // "-line" with its newline opens the second.
    const std::string text = std::string(4090, 'x') + "\nsplit-line\n";
    ASSERT_EQ(tazu_fwrite(text.data(), 1, text.size(), f), text.size());
    tazu_fseek(f, 4091, TAZU_SEEK_SET);
    char line[100];
    ASSERT_NE(tazu_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "split-line\n");
    ASSERT_NE(tazu_fgets(line, sizeof line, f), nullptr);
    // The write erased the whole second sector on entering it, so zeros follow the text. A zero
    // comes back as an empty string and not as nullptr, which means that a caller reading up to
    // nullptr goes on through the cleared rest.
    EXPECT_EQ(line[0], 0) << "erased flash after the text";
    tazu_fclose(f);
}

TEST_F(Fat, ClearingEmptiesAFileOrWhatFollowsTheWrittenText) {
    ASSERT_EQ(boot(), 1);
    tazu_FILE* f = tazu_fopen2(nullptr, "two.bin", "r+");
    ASSERT_NE(f, nullptr);
    fempty(f);
    EXPECT_EQ(tazu_ftell(f), 0);
    tazu_fclose(f);
    EXPECT_TRUE(vol_.type("two.bin") == std::string(8192, '\0'));

    // mtools has changed the file behind the firmware, so the board is booted again before the
    // file is opened.
    ASSERT_TRUE(vol_.put("two.bin", two_));
    ASSERT_EQ(boot(), 1);
    struct Row {
        // The rows work on the same file one after the other. The last one writes nothing and so
        // has the 4096 letters of the row before it to clear.
        const char* name;
        size_t written;
    } rows[] = {{"inside the first sector", 10}, {"a whole sector", 4096}, {"nothing", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        f = tazu_fopen2(nullptr, "two.bin", "r+");
        ASSERT_NE(f, nullptr);
        const std::string text(r.written, 'n');
        tazu_fwrite(text.data(), 1, text.size(), f);
        fempty_tail(f);
        // Clearing leaves the position behind the written text, so a caller can go on writing
        // there.
        EXPECT_EQ(tazu_ftell(f), static_cast<s32>(r.written));
        tazu_fclose(f);
        EXPECT_TRUE(vol_.type("two.bin") == text + std::string(8192 - r.written, '\0'));
    }
}

// The directory's own "." and ".." entries are not reported. A caller that asks again after the
// end keeps getting 0 and does not start over.
TEST_F(Fat, ListingEndsAndStaysEnded) {
    ASSERT_EQ(boot(), 1);
    ASSERT_TRUE(FS_OpenDir("sub"));
    char name[13];
    EXPECT_EQ(FS_ReadDir(name), 1);
    EXPECT_STREQ(name, "LINES.TXT");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FS_ReadDir(name), 0);
    EXPECT_FALSE(FS_OpenDir("small.txt"));
}

TEST_F(Fat, StandardStreamsGoToTheConsoleAndRefuseReads) {
    ASSERT_EQ(boot(), 1);
    // The stream is a small number in place of a pointer. There is no structure behind it, so the
    // calls have to recognise the value before they use any field.
    tazu_FILE* out = reinterpret_cast<tazu_FILE*>(1);
    EXPECT_EQ(_write_r(out, "hi", 2), 2);
    char c;
    // Cleared first, so that the error code seen below can only come from this read.
    tazu_errno = 0;
    EXPECT_EQ(_read_r(reinterpret_cast<tazu_FILE*>(0), &c, 1), -1);
    EXPECT_EQ(tazu_errno, TAZU_EINVAL);
    EXPECT_EQ(_ltell_r(out), -1);
}

}  // namespace

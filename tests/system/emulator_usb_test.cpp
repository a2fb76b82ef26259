// The USB port as a user drives it from a script: a computer that
// enumerates and probes the disk, block reads and writes into files, the
// --usb-log, and arguments refused before anything runs.
#include <gtest/gtest.h>

#include "support/emu_run.h"

namespace {

using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

TEST(EmulatorUsb, AComputerProbesReadsAndWritesTheDisk) {
    TempDir dir;
    const std::string block(4096, 'Q');
    write_file(dir / "in.bin", block);
    // ENTER held from the start puts the firmware in USB mode, and the cable follows at 0.5 s.
    // Block 2047 is the last of 2048, so the write and the read back also test the upper end of
    // the disk.
    write_file(dir / "s.txt", "0 press ENTER\n0.5 usb attach\n1 usb read 0 2 " + dir / "head.bin" + "\n1.1 usb write 2047 " +
                                  dir / "in.bin" + "\n1.2 usb read 2047 1 " + dir / "back.bin" + "\n");
    // A copy, because the run writes to its image and the default volume is shared with other
    // tests.
    write_file(dir / "v.img", read_file(QV_DEFAULT_IMAGE));
    const qvtest::EmuRun res = run_emu("--headless --until 2 --image " + dir / "v.img" + " --script " + dir / "s.txt" +
                                       " --usb-log " + dir / "usb.log");
    ASSERT_EQ(res.status, 0) << res.out;
    EXPECT_EQ(read_file(dir / "head.bin"), read_file(QV_DEFAULT_IMAGE).substr(0, 8192));
    EXPECT_EQ(read_file(dir / "back.bin"), block);
    // The substring runs from byte 8384512 to the end of the file, so it equals one block only if
    // the image has also kept its size.
    EXPECT_EQ(read_file(dir / "v.img").substr(2047u * 4096), block) << "written through to the image";
    const std::string log = read_file(dir / "usb.log");
    // Log times are in microseconds: the attach at 0.5 s is 500000 and the bus reset follows 100
    // ms later. In the write command, 00 00 07 ff is block 2047 and 00 01 is one block, hence 4096
    // bytes out. Each line is searched for on its own, so their order is not checked.
    for (const char* line : {"500000 connect\n", "600000 bus reset\n", " enumerated 0483:5720 \"QuorvanelTx\"",
                             " CBW tag=1 in length=36 cdb=12 00 00 00 24 00\n", " data in 36 bytes\n",
                             " CSW tag=1 status=0\n", " disk: 2048 blocks of 4096 bytes\n",
                             " CBW tag=6 out length=4096 cdb=2a 00 00 00 07 ff 00 00 01 00\n", " data out 4096 bytes\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Outside USB mode the firmware never pulls up, and an unplugged cable
// ends the work: what was queued is reported, not lost silently.
TEST(EmulatorUsb, WorkWithoutADeviceIsReportedAtTheEnd) {
    // Without ENTER the attach never completes either, so it is counted with the read: 2. In the
    // second row attach and detach are done by the time the read is queued, which leaves 1.
    const struct {
        const char* script;
        const char* message;
    } rows[] = {
        {"0.5 usb attach\n1 usb read 0 1 X\n", "2 USB operation(s) not done when the run ended (no device on the bus)"},
        {"0 press ENTER\n0.5 usb attach\n1 usb detach\n1.5 usb read 0 1 X\n",
         "1 USB operation(s) not done when the run ended (no device on the bus)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.script);
        TempDir dir;
        std::string script = r.script;
        // The capital X stands in for the file because the temporary path is known only at run
        // time; each script must hold exactly one.
        script.replace(script.find('X'), 1, dir / "x.bin");
        write_file(dir / "s.txt", script);
        const qvtest::EmuRun res = run_emu("--headless --until 2 --script " + dir / "s.txt");
        // Work left over is reported but does not make the run fail.
        EXPECT_EQ(res.status, 0) << res.out;
        EXPECT_NE(res.out.find(r.message), std::string::npos) << res.out;
        EXPECT_EQ(read_file(dir / "x.bin"), "") << "no file for a read that did not run";
    }
}

TEST(EmulatorUsb, BadArgumentsStopTheScriptBeforeTheRun) {
    TempDir dir;
    // 100 bytes can be read but do not fill a 4096-byte block, so this file gets past the check
    // that refuses nosuch.bin.
    write_file(dir / "odd.bin", std::string(100, 'x'));
    const struct {
        const char* line;
        const char* message;
    } rows[] = {
        {"usb", "needs attach, detach, read LBA COUNT FILE or write LBA FILE"},
        {"usb plug", "unknown usb action 'plug'"},
        {"usb attach now", "needs attach or detach alone"},
        {"usb read 0 0 f.bin", "COUNT"},
        {"usb read -1 1 f.bin", "LBA"},
        {"usb read 0 1", "needs read LBA COUNT FILE"},
        {"usb write 0 nosuch.bin", "cannot read nosuch.bin"},
        {"usb write 0 ODD", "is not a whole number of 4096-byte blocks"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        std::string line = r.line;
        // Only the last row holds ODD; the other lines go into the script as they stand.
        if (const size_t at = line.find("ODD"); at != std::string::npos) line.replace(at, 3, dir / "odd.bin");
        write_file(dir / "s.txt", "0.5 " + line + "\n");
        const qvtest::EmuRun res = run_emu("--headless --until 1 --script " + dir / "s.txt");
        // The same status as a bad command-line option, since the script is refused before the run
        // starts.
        EXPECT_EQ(res.status, 2) << res.out;
        EXPECT_NE(res.out.find("line 1"), std::string::npos) << res.out;
        EXPECT_NE(res.out.find(r.message), std::string::npos) << res.out;
    }
}

}  // namespace

namespace {

// --usb-redir takes a socket it can listen on, and the port from the script.
TEST(EmulatorUsb, AUsbRedirSocketThatCannotBeHadIsRefusedByName) {
    TempDir dir;
    write_file(dir / "file", "x");
    write_file(dir / "s.txt", "0.5 usb attach\n");
    // The arguments are std::string because they are built from the temporary path. Status 1 is
    // for a socket that cannot be had, 2 for options that contradict each other: the script's usb
    // action and the redirection both claim the port.
    const struct {
        std::string args;
        int status;
        const char* message;
    } rows[] = {
        {"--usb-redir " + dir / "no/such/sock", 1, "--usb-redir: cannot listen on"},
        {"--usb-redir " + dir / "file", 1, "exists and is not a socket"},
        {"--usb-redir " + dir / "sock --script " + dir / "s.txt", 2, "--usb-redir gives the USB port to a real computer"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.args);
        const qvtest::EmuRun res = run_emu("--headless --until 1 " + r.args);
        EXPECT_EQ(res.status, r.status) << res.out;
        EXPECT_NE(res.out.find(r.message), std::string::npos) << res.out;
    }
    // The path held a regular file, which must be neither removed nor replaced to make room for
    // the socket.
    EXPECT_EQ(read_file(dir / "file"), "x") << "left alone";
}

}  // namespace

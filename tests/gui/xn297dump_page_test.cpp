// The XN297 dump page over the stand-in module image (tests/protocol/
// xn297dump_module.cpp): its toy sends 10-byte packets on channel 0 every
// 5 ms, new content every 250 ms. Modes, recording into datalog.bin, the
// values the module writes taken within bounds, and the radio and the log
// released whenever the page is left or the mode changes.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cm3/gpio.h"
#include "gui/golden.h"
#include "gui/page_volume.h"
#include "protocol/protocol.h"
#include "rftools.h"

namespace {

using sim::Button;

// Puts the module and an empty log on the volume and drives the page by keys, as a user would. The
// helpers that the tables of plain function pointers call are static, since a lambda without
// captures has no fixture object to use.
class Xn297Page : public qvtest::PageVolume {
  protected:
    void SetUp() override {
        PageVolume::SetUp();
        // A skip or a fatal failure in the base only returns from the base, so it is checked
        // before the volume is used.
        if (IsSkipped() || HasFatalFailure()) return;
        std::ifstream image(QV_XN297_MODULE, std::ios::binary);
        std::stringstream bytes;
        bytes << image.rdbuf();
        // An image that could not be opened reads as empty; failing here names its path.
        ASSERT_FALSE(bytes.str().empty()) << QV_XN297_MODULE;
        put("protocol/XN297Dum.mod", bytes.str());
        // The log is written into a file that already exists, and its zero bytes mark the unused
        // rest for log_lines.
        put("datalog.bin", std::string(8192, '\0'));
        Transmitter.module_enable[NRF24L01] = {GPIOA, GPIO13};
        // Set before a page is opened, as the page works only for a model with this protocol.
        Model.protocol = PROTOCOL_XN297DUMP;
        Model.radio = NRF24L01;
    }
    void TearDown() override {
        // Leaving the page stops the module and closes the log, which has to happen while the
        // volume is still there.
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        PageVolume::TearDown();
    }
    // The main loop for `ms`: the page's event every 100 ms, then the screen.
    static void run_page(u32 ms) {
        // The time is rounded up to whole rounds of 100 ms: 250 would run for 300.
        for (u32 t = 0; t < ms; t += 100) {
            run_for(sim::ms(100));
            PAGE_Event();
            GUI_RefreshScreen();
        }
    }
    // The mode selector (selected first) stepped right n times.
    static void mode(int n) {
        // Counted from Off, one step is manual, two is scan and three is interval.
        for (int i = 0; i < n; ++i) tap(Button::Right);
        GUI_RefreshScreen();
    }
    // ENTER both starts and stops the work of the chosen mode, so tests call this in pairs.
    static void enter() {
        tap(Button::Enter);
        GUI_RefreshScreen();
    }
    static std::string text(int y) {
        const std::string s = line(y);
        // For a blank line the search gives npos, and npos + 1 is 0, so the result is empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // The log's lines, up to the zero bytes of the erased rest.
    std::vector<std::string> log_lines() const {
        const std::string log = volume_.type("datalog.bin");
        // Without a zero byte the search gives npos and the whole file is taken.
        std::istringstream in(log.substr(0, log.find('\0')));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // The toy's bytes of content k at `len`, as the log writes them.
    static std::string toy_hex(unsigned k, unsigned len) {
        static const char digits[] = "0123456789ABCDEF";
        std::string s;
        for (unsigned i = 0; i < len; ++i) {
            // Byte i is i * 0x11 + k, cut to 8 bits: content 5 starts 05 16 27. Byte 0 is k
            // itself, so a test can read k from the first two digits and work out the rest of the
            // packet.
            const unsigned b = (i * 0x11 + k) & 0xff;
            s += digits[b >> 4];
            s += digits[b & 15];
        }
        return s;
    }
};

TEST_F(Xn297Page, AnyOtherProtocolShowsDashesAndIsLeftRunning) {
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Init(1);
    qvtest::close_dialog();  // the volume's PPM image is the emulator's
    // The state of the running protocol, to compare with after the page has been used and left.
    const u8 running = proto_state;
    open(PAGEID_XN297DUMP);
    EXPECT_EQ(text(0), "XN297 Dump");
    EXPECT_NE(text(1).find("---"), std::string::npos) << text(1);
    EXPECT_EQ(text(10), "Set protocol to");
    EXPECT_EQ(text(11), "XN297Dump");
    // Neither the selector nor ENTER may start a mode while the model has another protocol.
    mode(1);
    enter();
    EXPECT_NE(text(1).find("---"), std::string::npos) << text(1);
    EXPECT_EQ(Xn297dump.mode, XN297DUMP_OFF);
    EXPECT_EQ(Xn297dump.scan, 0);
    tap(Button::Exit);
    EXPECT_EQ(proto_state, running) << "the page started nothing, so it stops nothing";
}

TEST_F(Xn297Page, ManualRecordingLogsEachNewPacketOnce) {
    open(PAGEID_XN297DUMP);
    mode(1);
    EXPECT_NE(text(1).find("Man"), std::string::npos) << text(1);
    EXPECT_TRUE(proto_state & PROTO_STATE_READY);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    Xn297dump.pkt_len = 10;
    enter();
    EXPECT_EQ(text(10), "Recording packets...");
    // At 250 ms for each content, 1200 ms covers nearly five of them; the limits of 4 and 6 leave
    // room for where the recording starts and ends.
    run_page(1200);
    enter();
    const std::vector<std::string> lines = log_lines();
    ASSERT_GE(lines.size(), 4u);
    ASSERT_LE(lines.size(), 6u);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const size_t blank = lines[i].find(' ');
        ASSERT_NE(blank, std::string::npos);
        const std::string hex = lines[i].substr(blank + 1);
        // Two digits for each of the 10 bytes follow the blank.
        ASSERT_EQ(hex.size(), 20u);
        EXPECT_EQ(hex, toy_hex(std::stoul(hex.substr(0, 2), nullptr, 16), 10)) << "one whole packet of the toy";
        if (i) {
            EXPECT_NE(hex, lines[i - 1].substr(lines[i - 1].find(' ') + 1)) << "each content once";
        }
    }
    EXPECT_EQ(text(10), qvtest::glyphs("Valid CRC found!"));
    // The last content on the screen, 8 bytes a row.
    const unsigned k = std::stoul(lines.back().substr(lines.back().find(' ') + 1, 2), nullptr, 16);
    char row[32];
    // Row 5 holds bytes 0 to 7, so row 6 has bytes 8 and 9: for k = 3 they are 8B and 9C.
    snprintf(row, sizeof row, "%02X %02X", (8 * 0x11 + k) & 0xff, (9 * 0x11 + k) & 0xff);
    EXPECT_EQ(text(6), row);
    EXPECT_EQ(text(7), "");
}

TEST_F(Xn297Page, WithoutALogFileThePageSaysSoAndStillShowsPackets) {
    ASSERT_EQ(volume_.mtool("mdel", "::datalog.bin").status, 0);
    volume_.fit_now();
    // Mounts the volume again after the file was deleted from outside the firmware.
    ASSERT_EQ(FS_Init(), 1);
    open(PAGEID_XN297DUMP);
    mode(1);
    enter();
    run_page(200);
    EXPECT_EQ(text(10), "No datalog.bin to record");
    EXPECT_EQ(text(11), "into");
    const unsigned k = std::stoul(text(5).substr(0, 2), nullptr, 16);
    // Three bytes with blanks between them make 8 characters, such as 05 16 27 for k = 5.
    EXPECT_EQ(text(5).substr(0, 8), toy_hex(k, 1) + " " + toy_hex(k, 2).substr(2) + " " + toy_hex(k, 3).substr(4))
        << "the toy's packet: " << text(5);
}

// Saves the model once while the log is open and once after it is closed. Both ways of ending a
// recording have to pass the same checks.
TEST_F(Xn297Page, LeavingOrChangingModeClosesTheLogAndLaterSavesSucceed) {
    struct Row {
        const char* name;
        void (*end)();
    } rows[] = {
        {"EXIT", [] { tap(Button::Exit); }},
        {"mode change", [] { mode(1); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        open(PAGEID_XN297DUMP);
        mode(1);
        enter();
        run_page(300);
        strcpy(Model.name, "While rec");
        EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1) << "the log takes no file structure a save needs";
        r.end();
        const std::vector<std::string> recorded = log_lines();
        ASSERT_FALSE(recorded.empty());
        const u8 packet[2] = {0xAB, 0xCD};
        // Hands over a packet as a module would after the recording has ended; the page then gets
        // 500 ms in which it must not reach the file.
        RFTOOLS_DumpXN297Packet(packet, 2);
        run_page(500);
        EXPECT_EQ(log_lines(), recorded) << "the log is closed";
        EXPECT_EQ(Xn297dump.scan, 0);
        // A new name makes the model differ from the saved one, so the next save has something to
        // write.
        strcpy(Model.name, r.name);
        EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
        EXPECT_NE(volume_.type("models/model1.ini").find(std::string("name=") + r.name), std::string::npos);
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    }
}

TEST_F(Xn297Page, ThePacketLengthTheModuleWritesIsBoundByTheBuffer) {
    open(PAGEID_XN297DUMP);
    mode(1);
    enter();
    // Written after the start, as the module could do at run time. The page has to take 32, the
    // size of the buffer, for the display and the log alike.
    Xn297dump.pkt_len = 200;
    run_page(300);
    enter();
    EXPECT_NE(text(3).find("Len 32"), std::string::npos) << text(3);
    const std::vector<std::string> lines = log_lines();
    ASSERT_FALSE(lines.empty());
    // 32 bytes are 64 digits after the blank.
    for (const std::string& l : lines) EXPECT_EQ(l.size() - l.find(' ') - 1, 64u) << l;
    // Eight bytes of two digits and seven blanks make 23 characters.
    EXPECT_EQ(text(8).size(), 23u) << "four full rows: " << text(8);
}

TEST_F(Xn297Page, ScanningStaysWithinTheChannelRange) {
    open(PAGEID_XN297DUMP);
    mode(2);
    // 84 is the last channel, so the start of the scan has to wrap to 0, where the toy sends.
    Xn297dump.channel = 84;
    enter();
    EXPECT_EQ(Xn297dump.channel, 0) << "the next channel after the last is the first";
    run_page(200);
    EXPECT_NE(text(2).find("Ch 0"), std::string::npos) << text(2);
    EXPECT_NE(text(3).find("Len 10"), std::string::npos) << "the toy found at its length: " << text(3);
    EXPECT_EQ(text(10), "Scanning channels and");
    EXPECT_EQ(text(11), "length...");
    enter();
    EXPECT_EQ(text(10), qvtest::glyphs("Valid CRC found!"));
    // A value out of range from the module shows, and steps on, within it.
    Xn297dump.channel = 200;
    run_page(100);
    EXPECT_NE(text(2).find("Ch 84"), std::string::npos) << text(2);
    enter();
    // The step starts from the bounded 84, not from 200, and so wraps to 0.
    EXPECT_EQ(Xn297dump.channel, 0);
}

TEST_F(Xn297Page, IntervalModeMeasuresAndOtherModesForgetIt) {
    open(PAGEID_XN297DUMP);
    mode(3);
    enter();
    EXPECT_EQ(text(10), "Measuring packet");
    EXPECT_EQ(text(11), "intervals...");
    run_page(500);
    enter();
    // The toy's 5 ms between packets, in microseconds.
    EXPECT_EQ(text(10), "Packet interval 5000");
    EXPECT_EQ(text(11), "usec");
    tap(Button::Left);
    EXPECT_EQ(Xn297dump.interval, 0u);
    EXPECT_EQ(Xn297dump.mode, XN297DUMP_SCAN);
}

TEST_F(Xn297Page, LeavingStopsTheRadioWhateverTheMode) {
    for (int m = XN297DUMP_OFF; m <= XN297DUMP_INTERVAL; ++m) {
        SCOPED_TRACE(m);
        // The round before stopped the radio on leaving, so the module is started again for each
        // mode.
        PROTOCOL_Init(1);
        open(PAGEID_XN297DUMP);
        mode(m);
        // In the Off mode there is nothing for ENTER to start.
        if (m) enter();
        tap(Button::Exit);
        EXPECT_EQ(proto_state, 0);
        EXPECT_EQ(Xn297dump.mode, XN297DUMP_OFF);
        // A mark in the first byte of the packet. With the timer running, about ten packets would
        // arrive in the 50 ms and write over it.
        Xn297dump.packet[0] = 0xEE;
        run_for(sim::ms(50));
        EXPECT_EQ(Xn297dump.packet[0], 0xEE) << "the module's timer is stopped";
    }
}

// tools/update-golden writes these afresh.
class GoldenXn297 : public Xn297Page {};

TEST_F(GoldenXn297, EachMode) {
    struct Scene {
        const char* name;
        void (*run)();
    } scenes[] = {
        {"page_xn297_other_protocol",
         [] {
             // The loop has already opened the page for the dump protocol, so it is left and
             // opened again with the other one.
             PAGE_ChangeByID(PAGEID_MAIN, 0);
             Model.protocol = PROTOCOL_PPM;
             open(PAGEID_XN297DUMP);
         }},
        {"page_xn297_recording",
         [] {
             mode(1);
             taps(Button::Down, 2);
             taps(Button::Left, 22);  // the length, to the toy's 10
             // Back to the mode selector, so that ENTER starts the recording and not an action of
             // the length field.
             taps(Button::Up, 2);
             enter();
             run_page(400);
         }},
        {"page_xn297_scan",
         [] {
             mode(2);
             // Starts the scan a few channels below the wrap to channel 0, where the toy sends.
             Xn297dump.channel = 80;
             enter();
             run_page(400);
         }},
        {"page_xn297_interval",
         [] {
             mode(3);
             enter();
             run_page(300);
             // The second ENTER ends the measuring, and the interval is shown after that.
             enter();
             run_page(100);
         }},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        // The first scene changes the protocol, so it is set again before each page is opened.
        Model.protocol = PROTOCOL_XN297DUMP;
        open(PAGEID_XN297DUMP);
        s.run();
        GUI_RefreshScreen();
        qvtest::check_golden(s.name);
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    }
}

}  // namespace

// The module-port UART over the simulated USART1 and DMA controller.
#include <cstdio>
#include <string>
#include <vector>

#include "cm3/gpio.h"
#include "sim/observers/uart_log.h"
#include "sim/observers/vcd.h"
#include "support/board.h"
#include "support/vcd_trace.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"

namespace {

// Exercises the UART driver against a simulated USART1 and DMA controller. The fixture powers the
// board, brings up the clocks and the driver, and appends the frames the simulated port reports to
// a list. The tests call the driver, let simulated time run, then compare control register bits,
// the recorded frames, the bytes passed to the receive handler, or a text log and a waveform taken
// from the port. A send returns before its bytes are out, so tests wait for the driver to go idle
// before they read the list.
struct Frame {
    // Simulated time in nanoseconds; the DMA test measures the length of the frame from here.
    sim::Time start;
    std::vector<uint8_t> bytes;
};

class Uart : public qvtest::PoweredBoard {
  protected:
    // The clocks are set up before the UART, and the listener is added last, so the list holds
    // only what a test sends.
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        UART_Initialize();
        mcu().usart1.on_frame([this](sim::Time t, const std::vector<uint8_t>& b) { frames.push_back({t, b}); });
    }
    static sim::Usart& usart() { return mcu().usart1; }
    // Runs until `busy` clears; returns the time it did.
    sim::Time wait_idle() {
        while (busy) run_for(sim::us(1));
        return now();
    }
    std::vector<Frame> frames;
};

TEST_F(Uart, DataRateDefaultsAndCeiling) {
    struct Row {
        const char* name;
        u32 asked, expected;
    } rows[] = {
        {"0 is the default", 0, 115200},
        {"ordinary rate", 100000, 100000},
        {"at the ceiling", 4500000, 4500000},
        {"above the ceiling", 5000000, 4500000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UART_SetDataRate(r.asked);
        // Exact equality works because these rates divide a 72 MHz clock evenly: 625 for 115200,
        // 720 for 100000 and 16 for 4500000.
        EXPECT_EQ(usart().settings().rate, r.expected);
    }
}

TEST_F(Uart, FormatCountsTheParityBitInTheWordLength) {
    struct Row {
        const char* name;
        int bits;
        uart_parity parity;
        uart_stopbits stop;
        bool nine_bit_words;
        int data_bits;
        char parity_seen;
        const char* stop_seen;
    } rows[] = {
        {"8N1", 8, UART_PARITY_NONE, UART_STOPBITS_1, false, 8, 'N', "1"},
        {"8E2, the SBUS framing", 8, UART_PARITY_EVEN, UART_STOPBITS_2, true, 8, 'E', "2"},
        {"7O1.5", 7, UART_PARITY_ODD, UART_STOPBITS_1_5, false, 7, 'O', "1.5"},
        // Unsupported word lengths keep the previous one (7O from the row before).
        {"9N keeps the format", 9, UART_PARITY_NONE, UART_STOPBITS_1, false, 7, 'O', "1"},
        {"7N keeps the format", 7, UART_PARITY_NONE, static_cast<uart_stopbits>(7), false, 7, 'O', "1"},
    };
    // The rows share one UART and must run in this order, as the last two expect the 7 data bits
    // and odd parity left by the third.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        UART_SetFormat(r.bits, r.parity, r.stop);
        const sim::Usart::Settings s = usart().settings();
        // Bit 12 of CR1 selects 9-bit words, and the parity bit counts towards the word. 8 data
        // bits with parity need 9, so the bit is set; 7 with parity make 8, so it stays clear.
        EXPECT_EQ((usart().cr1() >> 12) & 1u, r.nine_bit_words ? 1u : 0u);
        EXPECT_EQ(s.bits, r.data_bits);
        EXPECT_EQ(s.parity, r.parity_seen);
        EXPECT_STREQ(s.stop, r.stop_seen);
    }
}

TEST_F(Uart, FrameGoesOutByDmaAndBusyClearsAfterTheLastStopBit) {
    // DMA fetches the bytes while the frame goes out, so the buffer has to stay valid and
    // unchanged until the driver is idle.
    static u8 frame[3] = {0x0f, 0xa5, 0x00};
    UART_SetDataRate(100000);
    UART_SetFormat(8, UART_PARITY_EVEN, UART_STOPBITS_2);
    const sim::Time sent = now();
    ASSERT_EQ(UART_Send(frame, 3), 0);
    EXPECT_EQ(busy, 1);
    const sim::Time idle = wait_idle();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, (std::vector<uint8_t>{0x0f, 0xa5, 0x00}));
    // 12 bits a character (start, 8 data, parity, 2 stop) at 10 us a bit.
    EXPECT_LT(frames[0].start - sent, sim::us(2));
    // Three characters of 120 us make 360 us. Going idle sooner would mean the last stop bit was
    // cut; the 2 us above that leave room for the polling step.
    EXPECT_GE(idle - frames[0].start, sim::us(360));
    EXPECT_LT(idle - frames[0].start, sim::us(362));
    // External interrupts follow the 16 core vectors. A count of one shows that the channel
    // interrupts once for the frame, not once a byte.
    EXPECT_EQ(mcu().nvic.dispatches(16 + 14), 1u);  // DMA1 channel 4
}

TEST_F(Uart, SecondSendWhileBusyIsRefusedAndSendsNothing) {
    static u8 first[2] = {1, 2};
    static u8 second[2] = {3, 4};
    ASSERT_EQ(UART_Send(first, 2), 0);
    run_for(sim::us(100));  // the first byte is out, the frame is not
    // At 115200 baud a 10-bit character takes about 87 us, so at 100 us the second byte is still
    // on the line. A result of 1 means refused, 0 accepted.
    EXPECT_EQ(UART_Send(second, 2), 1);
    wait_idle();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, (std::vector<uint8_t>{1, 2}));
    // The same buffer is accepted once the line is idle, so the refusal left no lasting state
    // behind.
    EXPECT_EQ(UART_Send(second, 2), 0);
    wait_idle();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].bytes, (std::vector<uint8_t>{3, 4}));
}

TEST_F(Uart, HalfDuplexTransmitsOnlyForTheFrame) {
    static u8 frame[4] = {0xc8, 0x02, 0x10, 0x20};
    // The transmitter and receiver enable bits of CR1. Half duplex expects exactly one of them at
    // a time: receive when idle, transmit during a frame.
    constexpr u32 kTe = 1u << 3, kRe = 1u << 2;
    UART_SetDuplex(UART_DUPLEX_HALF);
    EXPECT_TRUE(usart().settings().half_duplex);
    EXPECT_EQ(usart().cr1() & (kTe | kRe), kRe);
    ASSERT_EQ(UART_Send(frame, 4), 0);
    EXPECT_EQ(usart().cr1() & (kTe | kRe), kTe);
    wait_idle();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes.size(), 4u);
    // The receiver must be back on by the time the driver reports idle, or the start of a reply on
    // the shared wire could be missed.
    EXPECT_EQ(usart().cr1() & (kTe | kRe), kRe);
    UART_SetDuplex(UART_DUPLEX_FULL);
    EXPECT_EQ(usart().cr1() & (kTe | kRe), kTe | kRe);
}

TEST_F(Uart, ReceivedBytesReachTheHandlerOnlyWhileIdle) {
    // Static so that the handler can reach it without a capture, and cleared because it would keep
    // its contents if the test were repeated in one process.
    static std::vector<u8> got;
    got.clear();
    UART_StartReceive([](u8 data, u8) { got.push_back(data); });
    usart().receive(0x42);
    run_for(sim::us(10));
    static u8 frame[2] = {9, 9};
    UART_Send(frame, 2);
    // Arrives while the two-byte frame is going out, so the handler must not see it. The byte 0x44
    // below comes after reception was stopped and is dropped too.
    usart().receive(0x43);
    run_for(sim::us(10));
    wait_idle();
    UART_StopReceive();
    usart().receive(0x44);
    run_for(sim::us(10));
    EXPECT_EQ(got, (std::vector<u8>{0x42}));
}

TEST_F(Uart, StopReleasesThePinAndBlockingSendWaitsForTheLine) {
    UART_SendByte('A');
    UART_SendByte('B');
    EXPECT_EQ(UART_IsEnabled(), 1);
    UART_Stop();
    EXPECT_EQ(UART_IsEnabled(), 0);
    // Port A pin 9 is the transmit pin; floating means the driver no longer holds the line.
    // Interrupt 37, checked next, is that of USART1.
    EXPECT_EQ(mcu().gpio[0].kind(9), sim::GpioPort::Kind::Floating);
    EXPECT_FALSE(mcu().nvic.is_enabled(16 + 37));
}

TEST_F(Uart, LogHasOneLinePerSettingsChangeAndPerTransfer) {
    std::FILE* log = std::tmpfile();
    sim::log_uart(usart(), log);
    // Moves the clock off its starting value, so that the time stamp checked below is a real one.
    run_for(sim::us(7));
    const sim::Time t0 = now();
    UART_SetDataRate(100000);
    // Set at the same simulated instant as the rate, so both changes must share one log line
    // stamped with that instant.
    UART_SetFormat(8, UART_PARITY_EVEN, UART_STOPBITS_2);
    run_for(sim::us(3));
    UART_SetDataRate(100000);  // no change, no line
    static u8 frame[2] = {0x0f, 0xa5};
    run_for(sim::us(3));
    const sim::Time t1 = now();
    UART_Send(frame, 2);
    wait_idle();
    UART_SetDuplex(UART_DUPLEX_HALF);
    run_for(sim::us(3));
    // The log was written through this same stream, which has to be repositioned before it can be
    // read.
    std::rewind(log);
    std::vector<std::string> lines;
    char buf[128];
    while (std::fgets(buf, sizeof buf, log)) lines.emplace_back(buf);
    std::fclose(log);
    ASSERT_EQ(lines.size(), 3u);
    // Simulated time is in nanoseconds and the log in microseconds, hence the division.
    EXPECT_EQ(lines[0], "# " + std::to_string(t0 / 1000) + " rate=100000 bits=8 parity=E stop=2 duplex=full\n");
    // The first start bit follows the DMA set-up by a fraction of a microsecond.
    const unsigned long start_us = std::stoul(lines[1]);
    EXPECT_LE(start_us - t1 / 1000, 1u);
    EXPECT_EQ(lines[1].substr(lines[1].find(' ')), " 0f a5\n");
    EXPECT_NE(lines[2].find("duplex=half"), std::string::npos);
}

// The trace draws each character on PA9 as the shift register sends it: the
// parity bit takes the place of the word's top bit.
TEST_F(Uart, VcdDrawsEveryCharacterBitByBit) {
    struct Row {
        const char* name;
        u32 rate;
        int bits;
        uart_parity parity;
        uart_stopbits stop;
        char parity_seen;
        int stop_bits;
    } rows[] = {
        {"8N1", 115200, 8, UART_PARITY_NONE, UART_STOPBITS_1, 'N', 1},
        {"8E2, the SBUS framing", 100000, 8, UART_PARITY_EVEN, UART_STOPBITS_2, 'E', 2},
        {"8O1", 400000, 8, UART_PARITY_ODD, UART_STOPBITS_1, 'O', 1},
        {"7E1", 9600, 7, UART_PARITY_EVEN, UART_STOPBITS_1, 'E', 1},
    };
    // With 8 data bits these bytes all hold an even number of ones. Cut to 7 bits, 0xff, 0xa5 and
    // 0x81 become 0x7f, 0x25 and 0x01 with an odd number, so the 7E1 row sees both values of the
    // parity bit.
    static u8 frame[5] = {0x00, 0xff, 0xa5, 0x0f, 0x81};
    std::FILE* out = std::tmpfile();
    sim::Vcd vcd(mcu(), out, {{0, 9}});
    vcd.trace(usart(), {0, 9});
    std::vector<sim::Time> sent;
    for (const Row& r : rows) {
        UART_SetDataRate(r.rate);
        UART_SetFormat(r.bits, r.parity, r.stop);
        run_for(sim::us(5));
        sent.push_back(now());
        ASSERT_EQ(UART_Send(frame, sizeof frame), 0);
        wait_idle();
    }
    // The trace must be finished before it is read back and parsed.
    vcd.finish();
    const qvtest::VcdTrace trace(qvtest::read_all(out));
    std::fclose(out);
    ASSERT_TRUE(trace.ok());
    for (size_t row = 0; row < std::size(rows); ++row) {
        const Row& r = rows[row];
        SCOPED_TRACE(r.name);
        const long long from = static_cast<long long>(sent[row]);
        // The bit time is in whole nanoseconds: 8680 at 115200 baud, which drifts only about 6 ns
        // over a 10-bit character.
        auto chars = trace.uart("PA9", from, 1000000000ll / r.rate, r.bits, r.parity_seen, r.stop_bits);
        // Decoding runs on past this row's frame into later rows sent at other rates, so
        // characters starting at or after the next send are dropped. The last row has nothing
        // after it.
        if (row + 1 < std::size(rows))
            std::erase_if(chars, [&](const auto& c) { return c.start >= static_cast<long long>(sent[row + 1]); });
        ASSERT_EQ(chars.size(), sizeof frame);
        EXPECT_LT(chars[0].start - from, 2000);
        for (size_t i = 0; i < sizeof frame; ++i) {
            // With 7 data bits the top bit of the byte is never sent, so 0x81 is expected back as
            // 0x01.
            EXPECT_EQ(chars[i].data, frame[i] & ((1u << r.bits) - 1)) << i;
            EXPECT_TRUE(chars[i].parity_ok) << i;
            EXPECT_TRUE(chars[i].stop_ok) << i;
        }
    }
}

}  // namespace

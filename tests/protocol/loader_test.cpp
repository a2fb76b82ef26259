// Loading module images: file names, the missing file, both build checks,
// reuse of the image in RAM and the 4096-byte read.
#include <unistd.h>

#include <cstdio>

#include "protocol/protocol_fixture.h"
#include "sim/mcu/module_area.h"

namespace {

using qvtest::module_image;

std::string hex8(u32 v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}
u32 word_of(const u8* symbol) { return static_cast<u32>(reinterpret_cast<uintptr_t>(symbol)); }
u32 get_word(const std::vector<uint8_t>& b, size_t at) {
    u32 v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void set_word(std::vector<uint8_t>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

class Loader : public qvtest::ProtocolFixture {
  protected:
    void load_probe_as(u8 protocol, const std::vector<uint8_t>& image) {
        serve(protocol, image);
        Model.protocol = protocol;
    }
    // Bytes on the flash chip's bus from now on.
    void count_flash_traffic() {
        mcu().spi1.observe([this](uint16_t, uint16_t) { ++flash_frames; });
    }
    uint64_t flash_frames = 0;
};

// The heap starts at a random place past the program; an area mapped at run
// time could meet it there. Linked into the program, the area lies below it.
TEST(ModuleArea, LiesBelowTheHeap) {
    const uintptr_t heap = reinterpret_cast<uintptr_t>(sbrk(0));
    EXPECT_GE(heap, sim::kModuleArea + sim::kModuleAreaSize);
}

TEST_F(Loader, FileNameIsTheTableNameCutToEightCharacters) {
    struct Row {
        Protocols protocol;
        Radio radio;
        const char* text;
    } rows[] = {
        {PROTOCOL_RADIOLINK, CC2500, "Misisng protocol:\nprotocol/Radiolin.mod"},
        {PROTOCOL_AFHDS2A, A7105, "Misisng protocol:\nprotocol/AFHDS-2A.mod"},
        {PROTOCOL_XN297DUMP, NRF24L01, "Misisng protocol:\nprotocol/XN297Dum.mod"},
        {PROTOCOL_PPM, TX_MODULE_LAST, "Misisng protocol:\nprotocol/PPM.mod"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        if (r.radio != TX_MODULE_LAST) fit_radio(r.radio);
        Model.protocol = r.protocol;
        PROTOCOL_Load(0);
        EXPECT_TRUE(qvtest::dialog_shows(r.text));
        qvtest::close_dialog();
    }
}

TEST_F(Loader, MissingFileWarnsUnlessSuppressedAndKeepsTheOldImage) {
    load_probe_as(PROTOCOL_PPM, module_image("probe.mod"));
    PROTOCOL_Load(0);
    ASSERT_EQ(loaded_word(), PROTOCOL_PPM);
    Model.protocol = PROTOCOL_SBUS;
    PROTOCOL_Load(1);
    EXPECT_FALSE(qvtest::dialog_on_screen()) << qvtest::screen_text();
    PROTOCOL_Load(0);
    EXPECT_TRUE(qvtest::dialog_shows("Misisng protocol:\nprotocol/SBUS.mod"));
    EXPECT_EQ(loaded_word(), PROTOCOL_PPM);  // still in RAM, but not the model's
    probe_answers[PROTOCMD_NUMCHAN] = 8;
    EXPECT_EQ(PROTOCOL_NumChannels(), 16);
    EXPECT_EQ(probe_calls[PROTOCMD_NUMCHAN], 0u);
}

TEST_F(Loader, ImageInRamIsReusedWithoutASecondRead) {
    load_probe_as(PROTOCOL_PPM, module_image("probe.mod"));
    count_flash_traffic();
    PROTOCOL_Load(1);
    ASSERT_GT(flash_frames, 0u);
    const uint64_t first_load = flash_frames;
    PROTOCOL_Load(1);
    EXPECT_EQ(flash_frames, first_load);
    Model.protocol = PROTOCOL_CRSF;  // no such file
    PROTOCOL_Load(1);
    const uint64_t after_missing = flash_frames;
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load(1);
    EXPECT_EQ(flash_frames, after_missing);
    probe_answers[PROTOCMD_NUMCHAN] = 8;
    EXPECT_EQ(PROTOCOL_NumChannels(), 8);
}

TEST_F(Loader, SignatureOneOffIsRefusedWithBothValues) {
    std::vector<uint8_t> image = module_image("probe.mod");
    const u32 signature = word_of(_data_loadaddr);
    ASSERT_EQ(get_word(image, 0), signature);
    set_word(image, 0, signature + 1);
    load_probe_as(PROTOCOL_PPM, image);
    PROTOCOL_Load(1);
    EXPECT_FALSE(qvtest::dialog_on_screen()) << qvtest::screen_text();
    EXPECT_EQ(loaded_word(), 0u);
    PROTOCOL_Load(0);
    EXPECT_TRUE(qvtest::dialog_shows("Protocol Mismatch:\n" + hex8(signature) + "\n" + hex8(signature + 1)));
    EXPECT_EQ(loaded_word(), 0u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(probe_calls[PROTOCMD_CHECK_AUTOBIND], 0u);
}

// The signature only sees the flash layout: an image linked against a build
// whose .bss grew (so Model and Channels moved) carries the same signature,
// and its layout tag is what refuses it.
TEST_F(Loader, ImageOfABuildWhoseBssGrewIsRefused) {
    std::vector<uint8_t> image = module_image("probe_grown_bss.mod");
    ASSERT_GT(image.size(), 8u);
    const u32 tag = word_of(_ebss);
    const u32 found = get_word(image, image.size() - 4);
    ASSERT_EQ(get_word(image, 0), word_of(_data_loadaddr));
    ASSERT_NE(found, tag);
    load_probe_as(PROTOCOL_PPM, image);
    PROTOCOL_Load(0);
    EXPECT_TRUE(qvtest::dialog_shows("Protocol Mismatch:\nRAM layout\n" + hex8(tag) + "\n" + hex8(found)));
    EXPECT_EQ(loaded_word(), 0u);
    EXPECT_EQ(probe_calls[PROTOCMD_CHANNELMAP], 0u);
}

TEST_F(Loader, ReadsAtMostFourKilobytes) {
    const std::vector<uint8_t> image = module_image("probe.mod");
    std::vector<uint8_t> big(5000, 0xaa);
    std::copy(image.begin(), image.end() - 4, big.begin());
    std::fill(big.begin() + (image.size() - 4), big.begin() + 4092, 0);
    std::copy(image.end() - 4, image.end(), big.begin() + 4092);
    load_probe_as(PROTOCOL_PPM, big);
    PROTOCOL_Load(0);
    EXPECT_FALSE(qvtest::dialog_on_screen()) << qvtest::screen_text();
    EXPECT_EQ(loaded_word(), PROTOCOL_PPM);
    EXPECT_EQ(*reinterpret_cast<volatile u8*>(static_cast<uintptr_t>(MODULE_AREA + MODULE_FILE_MAX)), 0);
}

// A file cut short keeps its signature and loses its layout tag: the warning
// names the layout check and shows its two values, not the signature's.
TEST_F(Loader, TruncatedImageFailsTheLayoutCheckByName) {
    const std::vector<uint8_t> whole = module_image("probe.mod");
    struct Row {
        const char* name;
        size_t length;
    } rows[] = {{"cut by two words", whole.size() - 8}, {"cut inside a word", whole.size() - 3}, {"signature and less than a word", 6}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<uint8_t> image(whole.begin(), whole.begin() + static_cast<long>(r.length));
        const u32 found = r.length >= 8 ? get_word(image, r.length - 4) : 0;
        load_probe_as(PROTOCOL_PPM, image);
        PROTOCOL_Load(0);
        EXPECT_TRUE(qvtest::dialog_shows("Protocol Mismatch:\nRAM layout\n" + hex8(word_of(_ebss)) + "\n" + hex8(found)));
        EXPECT_EQ(loaded_word(), 0u);
        qvtest::close_dialog();
    }
}

TEST_F(Loader, RadioNotFittedIsNotLoaded) {
    load_probe_as(PROTOCOL_REDPINE, module_image("probe.mod"));
    count_flash_traffic();
    PROTOCOL_Load(0);
    EXPECT_EQ(flash_frames, 0u);
    EXPECT_FALSE(qvtest::dialog_on_screen()) << qvtest::screen_text();
    EXPECT_EQ(loaded_word(), 0u);
}

// RAM keeps an image over a reset, also over one into a re-flashed firmware:
// start-up must not take it for checked.
TEST_F(Loader, StartUpForgetsAnImageLeftInRam) {
    fit_radio(CYRF6936);  // "None" sits in the CYRF6936 slot
    auto* area = reinterpret_cast<volatile u8*>(static_cast<uintptr_t>(MODULE_AREA));
    const u32 stale = PROTOCOL_PPM;
    std::memcpy(const_cast<u8*>(area), &stale, 4);
    for (int i = 4; i < 64; ++i) area[i] = 0xcc;  // never to be entered
    load_probe_as(PROTOCOL_PPM, module_image("probe.mod"));
    Model.protocol = PROTOCOL_NONE;
    count_flash_traffic();
    PROTOCOL_Init(1);
    EXPECT_EQ(loaded_word(), 0u);
    EXPECT_EQ(flash_frames, 0u) << "no file for None";
    EXPECT_FALSE(qvtest::dialog_on_screen()) << qvtest::screen_text();
    Model.protocol = PROTOCOL_PPM;
    PROTOCOL_Load(1);
    EXPECT_GT(flash_frames, 0u) << "read and checked again";
    EXPECT_EQ(loaded_word(), PROTOCOL_PPM);
}

TEST_F(Loader, SuccessfulLoadSetsSwitchTelemetryAndChannelMap) {
    Transmitter.module_enable[CC2500] = {0xFFFFFFFF, 0x0002};  // switch output 2
    fit_switch();
    std::vector<uint16_t> bus;
    sim::mcu().spi2.observe([&bus](uint16_t mosi, uint16_t) { bus.push_back(mosi); });
    probe_answers[PROTOCMD_TELEMETRYSTATE] = PROTO_TELEM_ON;
    probe_answers[PROTOCMD_TELEMETRYTYPE] = TELEM_DSM;
    probe_answers[PROTOCMD_CHANNELMAP] = 3;
    std::memset(&Telemetry, 0x5a, sizeof Telemetry);
    ASSERT_NE(TELEMETRY_Type(), TELEM_DSM);
    load_probe_as(PROTOCOL_RADIOLINK, module_image("probe.mod"));
    PROTOCOL_Load(1);
    EXPECT_EQ(loaded_word(), PROTOCOL_RADIOLINK);
    EXPECT_EQ(bus, (std::vector<uint16_t>{0x0F, 0x0B})) << "the switch selects output 2 alone";
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DSM);
    // The store was cleared as a whole, first field to last.
    EXPECT_EQ(Telemetry.gps.latitude, 0);
    EXPECT_EQ(Telemetry.value[TELEM_VALUES - 1], 0);
    EXPECT_EQ(Telemetry.updated[1], 0u);
    EXPECT_EQ(CurrentProtocolChannelMap, TAERG0);
}

TEST_F(Loader, LoadingWithoutAnImageForgetsThePreviousStickOrder) {
    struct Row {
        const char* name;
        u8 protocol;
    } rows[] = {{"None", PROTOCOL_NONE}, {"a radio that is not fitted", PROTOCOL_RADIOLINK}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CurrentProtocolChannelMap = TAERG0;
        Model.protocol = r.protocol;
        PROTOCOL_Load(1);
        EXPECT_EQ(CurrentProtocolChannelMap, nullptr);
    }
}

}  // namespace

// media/config.ini, hardware.ini and the language listing.
#include "config/display.h"
#include "config/hardware.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "storage/fat_support.h"
#include "target/tx/tazu/common/spi_proto.h"

namespace {

// Runs on a copy of the default volume. The helpers first write a text into the image, then boot
// so that the file layer works from the changed image, and only then call the reader. A text
// written after the boot would bypass that order.
class Look : public qvtest::FatBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(vol_.copy_default());
    }
    int read_display(const char* text) {
        EXPECT_TRUE(vol_.put("media/config.ini", text));
        EXPECT_EQ(boot(), 1);
        return CONFIG_ReadDisplay();
    }
    void load_hardware(const char* text) {
        EXPECT_TRUE(vol_.put("hardware.ini", text));
        EXPECT_EQ(boot(), 1);
        CONFIG_LoadTx();
    }
};

TEST(Colors, HexRgbBecomesRgb565) {
    // RGB565 keeps the top five bits of red and blue and the top six of green. Full red is 31 <<
    // 11 = 0xF800, full green 63 << 5 = 0x07E0 and full blue 31 = 0x001F.
    EXPECT_EQ(get_color("FF0000"), 0xF800);
    EXPECT_EQ(get_color("00FF00"), 0x07E0);
    EXPECT_EQ(get_color("0000FF"), 0x001F);
    EXPECT_EQ(get_color("FFFFFF"), 0xFFFF);
    // The 0x prefix is optional. Here 0x80 is 128, which gives 128 >> 3 = 16 for red and blue and
    // 128 >> 2 = 32 for green: 16 << 11 | 32 << 5 | 16 = 0x8410.
    EXPECT_EQ(get_color("0x808080"), 0x8410);
}

TEST_F(Look, WithoutAFileOnlyTheDefaultFontIsSet) {
    ASSERT_EQ(vol_.mtool("mdel", "::media/config.ini").status, 0);
    ASSERT_EQ(boot(), 1);
    // A leftover value. It must be gone after the read, which shows that Display is reset even
    // when the file is missing and the result is -1.
    Display.select_width = 9;
    EXPECT_EQ(CONFIG_ReadDisplay(), -1);
    EXPECT_EQ(Display.font[0].font, 7);
    EXPECT_EQ(Display.font[0].font_color, 0xFFFF);
    EXPECT_EQ(Display.select_width, 0);
}

TEST_F(Look, FontSectionsSetTheirStyle) {
    // A font section may join its name with a dash, a dot or an underscore, in upper or lower
    // case. The unknown key in the last section does not count as a failed line, so the result
    // stays 0.
    EXPECT_EQ(read_display("[font-smallbox]\nbox_type=left\nalign=right\nbg_color=FF0000\n"
                           "[font.title]\nalign=center\nbox_type=right\n"
                           "[FONT_LISTBOX]\nbox_type=inverted\nunknown=1\n"),
              0);
    const LabelDesc& small = Display.font[4];
    EXPECT_EQ(small.style, LABEL_LEFT);
    EXPECT_EQ(small.align, ALIGN_RIGHT);
    EXPECT_EQ(small.fill_color, 0xF800);
    EXPECT_EQ(Display.font[2].style, LABEL_RIGHT);
    EXPECT_EQ(Display.font[2].align, ALIGN_CENTER) << "an earlier align stays";
    EXPECT_EQ(Display.font[22].style, LABEL_INVERTED);
}

TEST_F(Look, UnknownFontSectionsFailTheirLinesAndFontsIsNoFontSection) {
    EXPECT_EQ(read_display("[fonts]\nbox_type=left\n[font.nosuchname]\nbox_type=left\nfont_color=FFFFFF\n"), 4);
    for (const LabelDesc& d : Display.font) EXPECT_EQ(d.style, LABEL_NO_BOX);
}

TEST_F(Look, OtherSectionsFillTheirRecords) {
    EXPECT_EQ(read_display("[general]\nbat_icon=1\nline_height=2\nheader_time=1\n"
                           "[select]\nwidth=3\ncolor=00FF00\n"
                           "[keyboard]\nbg_color=0000FF\nfg_key2=FF0000\n"
                           "[listbox]\nfg_select=FFFFFF\n"
                           "[scrollbar]\nfg_color=FF0000\n"
                           "[xygraph]\npoint_color=00FF00\n"
                           "[bargraph]\ntransparent=1\nfg_color=FF0000\n"
                           "[trim]\ntransparent=1\ntransparent=0\noutline_color=FFFFFF\n"
                           "[whatever]\nx=1\n"),
              0);
    // The comparison is exact: header_time adds no flag, and the trim section's transparent=0
    // takes back the flag its transparent=1 had set.
    EXPECT_EQ(Display.flags, SHOW_BAT_ICON | BAR_TRANSPARENT);
    EXPECT_EQ(Display.metrics.line_height, 2);
    EXPECT_EQ(Display.select_width, 3);
    EXPECT_EQ(Display.select_color, 0x07E0);
    EXPECT_EQ(Display.keyboard.fill_color, 0x001F);
    EXPECT_EQ(Display.keyboard.fg_key2, 0xF800);
    EXPECT_EQ(Display.listbox.fg_select, 0xFFFF);
    EXPECT_EQ(Display.scrollbar.fg_color, 0xF800);
    EXPECT_EQ(Display.xygraph.point_color, 0x07E0);
    // One fg_color line fills the colours for positive, negative and zero values alike.
    EXPECT_EQ(Display.bargraph.fg_color_pos, 0xF800);
    EXPECT_EQ(Display.bargraph.fg_color_neg, 0xF800);
    EXPECT_EQ(Display.bargraph.fg_color_zero, 0xF800);
    EXPECT_EQ(Display.trim.outline_color, 0xFFFF);
}

TEST_F(Look, HardwareFileSetsModulesAmplifiersAndId) {
    load_hardware("txid=FF\n[modules]\nenable-cc2500=A4\nENABLE-NRF24L01=s0102\nhas_pa-cc2500=1\n"
                  "config-a7105=1f\nforce=0\n");
    // The id is read as hexadecimal without a prefix, so FF is 255.
    EXPECT_EQ(Transmitter.txid, 255u);
    // A port pin is held as the base address of its GPIO port and a bit mask: A4 gives port A and
    // 1 << 4.
    EXPECT_EQ(Transmitter.module_enable[CC2500].port, 0x40010800u);
    EXPECT_EQ(Transmitter.module_enable[CC2500].pin, 1u << 4);
    // An S name is no port pin. All ones in the port mark it, and the pin field holds the
    // hexadecimal number itself instead of a mask.
    EXPECT_EQ(Transmitter.module_enable[NRF24L01].port, 0xFFFFFFFFu);
    EXPECT_EQ(Transmitter.module_enable[NRF24L01].pin, 0x0102);
    // The file names only the CC2500, yet bit 0 is set as well: it is on by default, and only a
    // line such as has_pa-cyrf6936=0 in the next file clears it.
    EXPECT_EQ(Transmitter.module_poweramp, 1 | 1 << CC2500);
    EXPECT_EQ(Transmitter.module_config[A7105], 0x1F);
    EXPECT_EQ(Transmitter.extra_hardware, 0) << "force=0 changes nothing";
    load_hardware("[modules]\nforce=1\nhas_pa-cyrf6936=0\n");
    EXPECT_EQ(Transmitter.extra_hardware, EXTRA_HARDWARE_FORCE_MODULES);
    // The CC2500 bit of the first file is gone too, so a load does not build on the one before it.
    EXPECT_EQ(Transmitter.module_poweramp, 0);
}

TEST_F(Look, APinNamingNoPortPinLeavesTheModuleUnset) {
    // The rejected first line leaves port and pin at 0 and does not stop the reading: C13 still
    // arrives as port C and 1 << 13.
    load_hardware("[modules]\nenable-cc2500=A4294967295\nenable-a7105=C13\n");
    EXPECT_EQ(Transmitter.module_enable[CC2500].port, 0u);
    EXPECT_EQ(Transmitter.module_enable[CC2500].pin, 0u);
    EXPECT_EQ(Transmitter.module_enable[A7105].port, 0x40011000u);
    EXPECT_EQ(Transmitter.module_enable[A7105].pin, 1u << 13);
}

TEST_F(Look, TheDefaultVolumeFitsACc2500AndAnNrf24l01) {
    ASSERT_EQ(boot(), 1);
    CONFIG_LoadTx();
    // Port 0 means that no pin was given, so a nonzero port is what marks a module as fitted.
    EXPECT_NE(Transmitter.module_enable[CC2500].port, 0u);
    EXPECT_NE(Transmitter.module_enable[NRF24L01].port, 0u);
    EXPECT_EQ(Transmitter.module_enable[A7105].port, 0u);
}

TEST(PinNames, AreReadAsPortPinSwitchLineOrNone) {
    // Ports A to G lie 0x400 apart, so g15 gives 0x40010800 + 6 * 0x400 = 0x40012000 with the mask
    // 1 << 15. The port letter may have either case, and H is already out of range.
    struct Row {
        const char* name;
        int ok;
        u32 port;
        u16 pin;
    } rows[] = {{"b12", 1, 0x40010C00, 1 << 12}, {"A0", 1, 0x40010800, 1}, {"g15", 1, 0x40012000, 1 << 15},
                {"A16", 0, 0, 0}, {"S0102", 1, 0xFFFFFFFF, 0x0102}, {"None", 1, 0, 0}, {"NONE", 1, 0, 0},
                {"X1", 0, 0, 0}, {"H1", 0, 0, 0}, {"B", 0, 0, 0},
                // A number that wraps to -1 in 32 bits, or anything but digits after the port.
                {"A4294967295", 0, 0, 0}, {"A4294967300", 0, 0, 0}, {"A-1", 0, 0, 0}, {"A+1", 0, 0, 0},
                {"A1x", 0, 0, 0}, {"A 1", 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts at ones, so the rows that expect zeros prove that a rejected name clears the pin
        // instead of leaving it as it was.
        mcu_pin p{1, 1};
        // None and a rejected name both end with a zero pin. Only this result tells them apart.
        EXPECT_EQ(MCU_SetPin(&p, r.name), r.ok);
        EXPECT_EQ(p.port, r.port);
        EXPECT_EQ(p.pin, r.pin);
    }
}

TEST_F(Look, LanguagesAreListedByTheirFirstLine) {
    // The default volume has the folder, empty.
    ASSERT_TRUE(vol_.put("language/lang.de", "\xEF\xBB\xBF" "Deutsch\nText\n"));
    // Its name does not start with lang, so it must neither take an index nor add to the count.
    ASSERT_TRUE(vol_.put("language/readme.txt", "not a language\n"));
    ASSERT_TRUE(vol_.put("language/lang.fr", ":broken\n"));
    ASSERT_TRUE(vol_.put("language/lang.es", "\n"));
    // Only a line end is cut: a file that has none, or a DOS one.
    ASSERT_TRUE(vol_.put("language/lang.it", "Italiano"));
    ASSERT_TRUE(vol_.put("language/lang.da", "Dansk\r\n"));
    ASSERT_EQ(boot(), 1);
    // Index 0 is English, which needs no file. The files follow in the order they were written. A
    // first line that is empty or starts with a colon gives Unknown, and the byte-order mark
    // before Deutsch is dropped.
    const char* expect[] = {"English", "Deutsch", "Unknown", "Unknown", "Italiano", "Dansk"};
    char name[40];
    for (u8 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(CONFIG_GetLangName(i, name, sizeof name), 1);
        EXPECT_STREQ(name, expect[i]);
    }
    // Valid indexes run from 0 to the count less one, so 6 is the first that fails.
    EXPECT_EQ(CONFIG_GetLangName(6, name, sizeof name), 0);
    EXPECT_EQ(CONFIG_CountLangs(), 6);
}

}  // namespace

// tx.ini: defaults, the keys and sections read, the file as written, the
// round trip and the save-if-changed rule.
#include "config/tx.h"
#include "storage/fat_support.h"

namespace {

class Tx : public qvtest::FatBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(vol_.copy_default());
    }
    // Boots over the volume with `text` as tx.ini (none for nullptr) and loads.
    void load(const char* text) {
        // The volume is edited before the boot, so the board starts with the new file. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        if (text) ASSERT_TRUE(vol_.put("tx.ini", text));
        else ASSERT_EQ(vol_.mtool("mdel", "::tx.ini").status, 0);
        ASSERT_EQ(boot(), 1);
        CONFIG_LoadTx();
    }
    // Sectors erased since power-on: each save of tx.ini erases one.
    static int erases() { return board().flash().erases(); }
};

TEST_F(Tx, NoFileLeavesTheDefaults) {
    load(nullptr);
    const Transmitter_t& t = Transmitter;
    EXPECT_EQ(t.current_model, 1);
    EXPECT_EQ(t.mode, MODE_2);
    EXPECT_EQ(t.backlight, 5);
    EXPECT_EQ(t.contrast, 5);
    EXPECT_EQ(t.volume, 10);
    EXPECT_EQ(t.splash_delay, 35);
    EXPECT_EQ(t.batt_alarm, 6600);
    EXPECT_EQ(t.batt_critical, 6200);
    EXPECT_EQ(t.batt_warning_interval, 30);
    EXPECT_EQ(t.telem_alert_interval, 15);
    EXPECT_EQ(t.telem, 0);
    EXPECT_EQ(t.auto_dimmer.timer, 20000u);
    EXPECT_EQ(t.countdown_timer_settings.prealert_time, 30000u);
    EXPECT_EQ(t.countdown_timer_settings.prealert_interval, 10000);
    EXPECT_EQ(t.countdown_timer_settings.timeup_interval, 10000);
    // No file means no calibration: the limits stay 0 until a [calibrate] section sets them.
    EXPECT_EQ(t.calibration[0].max, 0);
    EXPECT_EQ(t.module_poweramp, 1) << "the module table's default";
}

TEST_F(Tx, TheDefaultVolumeCalibratesEveryAxis) {
    // The volume's own tx.ini is read out and put back as it is, because load(nullptr) would
    // delete it.
    load(vol_.type("tx.ini").c_str());
    for (const StickCalibration& c : Transmitter.calibration) {
        // The range is symmetrical: 448 and 3648 each lie 1600 away from the centre at 2048.
        EXPECT_EQ(c.min, 448);
        EXPECT_EQ(c.max, 3648);
        EXPECT_EQ(c.zero, 2048);
    }
}

TEST_F(Tx, SectionsAndKeysAreReadAsTheirRulesSay) {
    struct Row {
        const char* name;
        // The numbers are chosen so that cutting them to the field's width would differ from
        // clamping. 257 would become 1 in 8 bits, and 4294967296, which is 2^32, would become 0
        // instead of 65535.
        const char* text;
        // A lambda without captures converts to a plain function pointer. It reads the global
        // Transmitter when called, so it must run after load().
        bool (*check)();
    } rows[] = {
        {"case ignored", "BRIGHTNESS=9\n[AutoDimmer]\nTimer=123\n",
         [] { return Transmitter.backlight == 9 && Transmitter.auto_dimmer.timer == 123u; }},
        {"numbers clamp to the field", "contrast=257\nvolume=-3\nbatt_alarm=4294967296\n",
         [] { return Transmitter.contrast == 255 && Transmitter.volume == 0 && Transmitter.batt_alarm == 65535; }},
        {"a 32-bit field takes its whole range",
         "[autodimmer]\ntimer=4294967295\n[countdowntimersettings]\nprealerttime=99999999999\n",
         [] {
             // 4294967295 is the largest 32-bit value and must come through unchanged; 99999999999
             // lies above it and ends at the same limit.
             return Transmitter.auto_dimmer.timer == 4294967295u &&
                    Transmitter.countdown_timer_settings.prealert_time == 4294967295u;
         }},
        {"calibration and alert interval clamp", "[calibrate1]\nmax=70000\nmin=-1\n[telemetry]\nalertinterval=65536\n",
         [] {
             // Cut to 16 bits, 70000 would be 4464 and 65536 would be 0, so 65535 shows the clamp
             // in both. -1 stops at the lower end, 0, and does not wrap to 65535.
             return Transmitter.calibration[0].max == 65535 && Transmitter.calibration[0].min == 0 &&
                    Transmitter.telem_alert_interval == 65535;
         }},
        {"a section number past 32 bits names no axis", "[calibrate4294967297]\nmax=7\n",
         [] { return Transmitter.calibration[0].max == 0; }},
        {"units only switch on", "[telemetry]\ntemp=farenheit\ntemp=celcius\nlength=FEET\n",
         [] { return Transmitter.telem == (TELEM_FAHRENHEIT | TELEM_FEET); }},
        {"calibrate3", "[calibrate3]\nmax=10\nmin=1\nzero=5\n",
         [] { return Transmitter.calibration[2].max == 10 && Transmitter.calibration[2].zero == 5; }},
        {"calibrate0 fails, calibrate6 ignored", "[calibrate0]\nmax=7\n[calibrate6]\nmax=7\n",
         [] { return Transmitter.calibration[0].max == 0; }},
        {"countdown", "[countdowntimersettings]\nprealerttime=1\nprealertinterval=2\ntimeupinterval=3\n",
         [] {
             const auto& c = Transmitter.countdown_timer_settings;
             return c.prealert_time == 1u && c.prealert_interval == 2 && c.timeup_interval == 3;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Booting for each row brings the defaults back, so a value from an earlier row cannot
        // satisfy a check. The rows that expect max to stay 0 depend on it: 4294967297 is 2^32 + 1
        // and would name axis 1 if cut to 32 bits, while calibrate0 lies below the first axis.
        load(r.text);
        EXPECT_TRUE(r.check());
    }
}

TEST_F(Tx, TheFileAsWrittenReadsBackToTheSameRecord) {
    load(vol_.type("tx.ini").c_str());
    Transmitter.current_model = 12;
    Transmitter.mode = MODE_4;
    Transmitter.telem = TELEM_FEET;
    Transmitter.batt_alarm = 7100;
    // The order is max, min, zero, and index 4 is written as [calibrate5].
    Transmitter.calibration[4] = {4000, 100, 2100};
    Transmitter.auto_dimmer.timer = 5000;  // field by field: the padding stays zero
    Transmitter.auto_dimmer.backlight_dim_value = 3;
    Transmitter.countdown_timer_settings = {1000, 2000, 3000};
    Transmitter_t saved;
    // memcpy carries the padding bytes along, which a plain assignment need not do, and the memcmp
    // at the end compares them too.
    std::memcpy(&saved, &Transmitter, sizeof saved);
    CONFIG_WriteTx();
    const std::string text = vol_.type("tx.ini");
    // The first three lines have 17 + 11 + 17 = 45 characters.
    EXPECT_EQ(text.substr(0, 45), "current_model=12\nlanguage=0\nmusic_shutdown=0\n");
    EXPECT_NE(text.find("[calibrate5]\n  max=4000\n  min=100\n  zero=2100\n"), std::string::npos);
    // Only TELEM_FEET is set, so the temperature is written as celcius: both units get a line,
    // whether their bit is set or not.
    EXPECT_NE(text.find("[telemetry]\ntemp=celcius\nlength=feet\nalertinterval=15\n"), std::string::npos);
    // A difference in RAM that the load has to undo; otherwise a load that did nothing would pass.
    Transmitter.contrast = 0;
    CONFIG_LoadTx();
    EXPECT_EQ(std::memcmp(&Transmitter, &saved, sizeof saved), 0);
}

TEST_F(Tx, AShorterRewriteLeavesNoOldLinesBehind) {
    // An old file of two sectors whose second one would still hold a line.
    std::string old = "contrast=9\n" + std::string(5000, ';') + "\nvolume=3\n";
    load(old.c_str());
    // volume=3 lies at offset 5012, beyond the first 4096 bytes, so this shows that the second
    // sector is read.
    EXPECT_EQ(Transmitter.volume, 3);
    Transmitter.volume = 7;
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1);
    const std::string text = vol_.type("tx.ini");
    EXPECT_EQ(text.find("volume=3"), std::string::npos);
    // Neither text contains 1 as the volume, so the 7 has to come from the file. A leftover
    // volume=3 further down would be read later and win.
    Transmitter.volume = 1;
    CONFIG_LoadTx();
    EXPECT_EQ(Transmitter.volume, 7);
    EXPECT_EQ(vol_.fsck().status, 0) << vol_.fsck().out;
}

TEST_F(Tx, SavingTwiceWithoutAChangeWritesOnce) {
    load("current_model=2\n");
    // Only the difference counts, so an erase before this point does not matter.
    const int before = erases();
    CONFIG_SaveTxIfNeeded();
    EXPECT_EQ(erases(), before) << "loaded and unchanged";
    Transmitter.contrast = 3;
    CONFIG_SaveTxIfNeeded();
    // The first save renews the state that changes are compared with, so the second finds nothing
    // to write.
    CONFIG_SaveTxIfNeeded();
    EXPECT_EQ(erases(), before + 1);
    EXPECT_NE(vol_.type("tx.ini").find("\ncontrast=3\n"), std::string::npos);
}

TEST_F(Tx, AnEmptyFileCannotBeWritten) {
    load("");
    Transmitter.contrast = 3;
    // An empty file has no sector to write into and a save does not add one, so the result is 0
    // even though the settings changed.
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 0) << "a failure the caller can show";
    EXPECT_EQ(vol_.type("tx.ini"), "");
}

TEST_F(Tx, AMissingFileIsNotCreated) {
    load(nullptr);
    Transmitter.contrast = 3;
    EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 0);
    // A nonzero status from mdir means that it found no such entry.
    EXPECT_NE(vol_.mtool("mdir", "::tx.ini").status, 0);
    // This is the count since power-on, so neither the load nor the refused save touched the
    // flash.
    EXPECT_EQ(erases(), 0);
}

}  // namespace

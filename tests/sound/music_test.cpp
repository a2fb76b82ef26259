// Tunes and the buzzer: note names, the loudness curve, tunes played by the
// tick through the simulated timer, interruptions and the vibration motor.
#include <optional>

#include "cm3/timer.h"
#include "config/tx.h"
#include "music.h"
#include "support/board.h"
#include "support/buzzer.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"

namespace {

using qvtest::buzzer_now;

// Checks note names, the buzzer's timer settings, and tunes read from an ini file on a simulated
// volume. The fixture prepares the volume, starts the board up to it, initialises the sound code
// and then begins logging tones. A test usually replaces the tune file, starts a tune and lets
// simulated time run, while a millisecond callback slot steps through the notes. Results are read
// from the tone log, the TIM2 registers, the motor pin and the armed bit of that slot.
TEST(MusicNotes, NamesAndFrequencies) {
    // Higher octaves double the rounded figure of octave 0: c0 is 262, so c2 is 262 * 4 = 1048. A
    // name without a digit lies an octave lower, as a at 220 shows. Names outside the range or
    // unknown give 0, and case does not matter.
    struct Row {
        const char* name;
        unsigned hz;
    } rows[] = {
        {"a0", 440},  {"c0", 262},  {"a1", 880},   {"ax0", 466}, {"c2", 1048}, {"e2", 1320},
        {"b", 247},   {"a", 220},   {"ax", 233},   {"c", 0},     {"g4", 6272}, {"gx4", 6640},
        {"a5", 0},    {"pause", 0}, {"volume", 0}, {"h1", 0},    {"", 0},      {"A0", 440},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MUSIC_NoteFrequency(MUSIC_GetNote(r.name)), r.hz);
    }
    EXPECT_EQ(MUSIC_NoteFrequency(200), 0u);  // past 16 bits
}

class Buzzer : public qvtest::PoweredBoard {
  protected:
    void SetUp() override {
        // The volume must be ready before the board starts, since start-up runs as far as that
        // volume and the settings are loaded from it.
        ASSERT_TRUE(volume_.copy_default());
        volume_.fit();
        PoweredBoard::SetUp();
        ASSERT_TRUE(start_to_volume());
        CONFIG_LoadTx();
        SOUND_Init();
        // Created last, so that the log holds nothing from start-up or initialisation.
        tones_.emplace();
    }
    // Replaces media/sound.ini and mounts the volume again.
    void tunes(const std::string& ini) {
        ASSERT_TRUE(volume_.put("media/sound.ini", ini));
        volume_.fit();
        ASSERT_TRUE(FS_Init());
    }
    // The slot stays armed while a note or rest is pending, so a clear bit means that the tune has
    // ended or never began.
    static bool slot_armed() { return msec_callbacks & (1u << TIMER_SOUND); }
    static bool motor() { return sim::mcu().gpio[3].level(2); }
    qvtest::Volume volume_;
    std::optional<qvtest::ToneLog> tones_;
};

TEST_F(Buzzer, CubicLoudnessAndSilence) {
    // The period is 14,400,000 / hz, at most 65535, and the compare value is half of it times the
    // cube of the volume. At 1000 Hz and volume 50 that is 14400 / 2 / 8 = 900; at volume 10 it is
    // 7.2, cut to 7.
    struct Row {
        unsigned hz, volume;
        bool on;
        uint32_t period, compare;
    } rows[] = {
        {1000, 100, true, 14400, 7200}, {1000, 50, true, 14400, 900},  {1000, 10, true, 14400, 7},
        {1000, 0, false, 14400, 0},     {1000, 150, true, 14400, 7200},  // a volume past 100 is 100
        {0, 100, false, 65454, 32727},  // silence keeps the period of 220 Hz
        {3951, 100, true, 3644, 1822},  {100, 100, true, 65535, 32767},  // below 220 Hz: the longest period
    };
    // The test runs the counter itself because it only sets frequencies and never starts a sound.
    timer_enable_counter(TIM2);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.hz << " Hz at " << r.volume);
        SOUND_SetFrequency(r.hz, r.volume);
        EXPECT_EQ(buzzer_now().on, r.on);
        EXPECT_EQ(mcu().tim2.arr(), r.period);
        EXPECT_EQ(mcu().tim2.ccr(1), r.compare);
    }
}

TEST_F(Buzzer, TunePlaysNoteByNoteAtItsPitch) {
    tunes("[saving]\nc2=200\ne2=300\n[startup]\na0=100\n");
    MUSIC_Play(MUSIC_SAVING);
    run_for(sim::ms(600));
    const auto t = tones_->tones();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].hz, 1048u);
    EXPECT_EQ(t[1].hz, 1320u);
    // Lengths are in nanoseconds, so 200e6 is the 200 ms given in the file, with 2 ms of
    // tolerance.
    EXPECT_NEAR(static_cast<double>(t[0].length()), 200e6, 2e6);
    EXPECT_NEAR(static_cast<double>(t[1].length()), 300e6, 2e6);
    EXPECT_FALSE(buzzer_now().on);
    EXPECT_FALSE(slot_armed());
    MUSIC_Play(MUSIC_STARTUP);
    run_for(sim::ms(200));
    EXPECT_EQ(tones_->tones().back().hz, 440u);
}

TEST_F(Buzzer, MissingFileOrSectionPlaysNothing) {
    // Three ways to have nothing to play follow: a number that is no tune, a file without the
    // section, and no file at all. None may arm the slot.
    MUSIC_Play(static_cast<Music>(MUSIC_TOTAL));
    EXPECT_FALSE(slot_armed());
    tunes("[startup]\nc2=200\n");
    MUSIC_Play(MUSIC_SAVING);
    EXPECT_FALSE(slot_armed());
    ASSERT_EQ(volume_.mtool("mdel", "::media/sound.ini").status, 0);
    volume_.fit();
    ASSERT_TRUE(FS_Init());
    MUSIC_Play(MUSIC_STARTUP);
    run_for(sim::ms(300));
    EXPECT_FALSE(slot_armed());
    EXPECT_TRUE(tones_->tones().empty());
}

TEST_F(Buzzer, ATuneStartedDuringAnotherReplacesIt) {
    tunes("[startup]\nc1=100\ne1=100\ng1=100\nc2=100\ne2=100\n[saving]\na0=100\n");
    MUSIC_Play(MUSIC_STARTUP);
    // Three notes of 100 ms are over and the fourth is 50 ms in. The log should then hold those
    // four and the new a0, but never e2.
    run_for(sim::ms(350));  // the fourth note sounds
    MUSIC_Play(MUSIC_SAVING);
    run_for(sim::ms(600));
    EXPECT_FALSE(slot_armed());
    const auto t = tones_->tones();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_NEAR(static_cast<double>(t[3].length()), 50e6, 2e6);  // c2, cut
    EXPECT_EQ(t[4].hz, 440u);
    EXPECT_NEAR(static_cast<double>(t[4].length()), 100e6, 3e6);  // edge to edge: a period less
}

TEST_F(Buzzer, ABeepCutsTheTune) {
    tunes("[startup]\nc1=100\ne1=100\ng1=100\n");
    MUSIC_Play(MUSIC_STARTUP);
    run_for(sim::ms(50));
    SOUND_SetFrequency(2000, 100);
    SOUND_StartWithoutVibrating(100, nullptr);
    run_for(sim::ms(500));
    const auto t = tones_->tones();
    // Only the cut c1 and the beep are logged: e1 and g1 must not resume once the beep ends.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].hz, 2000u);
    EXPECT_FALSE(slot_armed());
}

TEST_F(Buzzer, VolumeKeyIsARestAndSetsTheLevel) {
    tunes("[saving]\nvolume=50\nc2=100\n");
    MUSIC_Play(MUSIC_SAVING);
    EXPECT_FALSE(buzzer_now().on);  // the key's own 50 ms rest
    run_for(sim::ms(60));
    EXPECT_TRUE(buzzer_now().on);
    // 1048 Hz gives a period of 13740 and a half of 6870. Three cuts to 50 percent, rounded down
    // each time, give 3435, 1717 and 858.
    EXPECT_EQ(mcu().tim2.ccr(1), 13740u / 2 * 50 / 100 * 50 / 100 * 50 / 100);
}

TEST_F(Buzzer, LongNotesClampToTheLongestLength) {
    tunes("[saving]\nc2=3000\n");
    MUSIC_Play(MUSIC_SAVING);
    // No simulated time passes between the call and this check, so the deadline can be compared
    // exactly: 2550 ms ahead, not 3000.
    EXPECT_EQ(msec_cbtime[TIMER_SOUND], CLOCK_getms() + 2550);
}

TEST_F(Buzzer, VibrationFollowsTheSettingAndTheTune) {
    struct Row {
        const char* name;
        u8 tx_volume, vibration;
        const char* ini;
        bool sound, motor;
    } rows[] = {
        {"volume 0 still vibrates", 0, 1, "[saving]\nc2=100\n", false, true},
        {"vibration off", 10, 0, "[saving]\nc2=100\n", true, false},
        {"vibrate=off is no note", 10, 1, "[saving]\nvibrate=off\nc2=100\n", true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Transmitter.volume = r.tx_volume;
        Transmitter.vibration_state = r.vibration;
        tunes(r.ini);
        MUSIC_Play(MUSIC_SAVING);
        EXPECT_TRUE(slot_armed());
        // Read straight after the start, so a vibrate key treated as a rest, as the volume key is,
        // would show up here as silence.
        EXPECT_EQ(buzzer_now().on, r.sound);
        // The pitch is set even when volume 0 keeps the buzzer silent.
        EXPECT_EQ(buzzer_now().hz, 1048u);
        EXPECT_EQ(motor(), r.motor);
        // Outlasts the 100 ms note, so the motor and the slot are off again before the next row
        // begins.
        run_for(sim::ms(150));
        EXPECT_FALSE(motor());
        EXPECT_FALSE(slot_armed());
    }
}

}  // namespace

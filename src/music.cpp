// Tunes on the buzzer: each event's tune is read from media/sound.ini when it
// is played, one key a note, and the tick's sound slot plays it note by note.
#include "music.h"

#include "config/ini.h"
#include "config/tx.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
constexpr int kMaxNotes = 100;
constexpr u16 kFreqs[12] = {220, 233, 247, 262, 277, 294, 311, 330, 349, 370, 392, 415};
constexpr const char* kSections[MUSIC_TOTAL] = {
    "startup",      "shutdown",     "volume",       "alarm1",           "alarm2",
    "alarm3",       "alarm4",       "batt_alarm",   "done_binding",     "timer_warning",
    "key_pressing", "saving",       "max_len",      "telem_alarm1",     "telem_alarm2",
    "telem_alarm3", "telem_alarm4", "telem_alarm5", "telem_alarm6",     "inactivity_alarm"};

struct NoteMap {
    u8 note;
    u8 duration;  // 10 ms units
};

// Read by the tick while a tune plays; rewritten only after the slot stops.
NoteMap Notes[kMaxNotes];
volatile u8 num_notes;
volatile u8 next_note;
u8 Volume;
u8 vibrate;

u8 level_for(unsigned percent) {
    const unsigned v = percent * Transmitter.volume / 10;
    return static_cast<u8>(v > 100 ? 100 : v);
}

u8 duration_of(const char* value) {
    // Clamped before the division: a longer one stays the longest note.
    return static_cast<u8>(static_cast<s32>(ini_limit(ini_atoi(value), 0, 2559)) / 10);
}

int sound_ini_pair(void* user, const char* section, const char* name, const char* value) {
    CLOCK_ResetWatchdog();
    const Music music = *static_cast<const Music*>(user);
    if (!ini_eq(section, kSections[music])) return 1;
    if (ini_eq(name, "vibrate")) {
        // A switch for the whole tune, not a note.
        if (ini_eq(value, "off")) vibrate = 0;
        return 1;
    }
    if (ini_eq(name, "volume")) {
        const unsigned v = static_cast<u8>(ini_atoi(value));
        Volume = level_for(v > 100 ? 100 : v);
    }
    if (num_notes >= kMaxNotes) return 1;
    Notes[num_notes] = {MUSIC_GetNote(name), duration_of(value)};
    num_notes = num_notes + 1;
    return 1;
}

void play_entry(u8 index) { SOUND_SetFrequency(MUSIC_NoteFrequency(Notes[index].note), Volume); }

u16 next_note_cb(void) {
    const u8 index = next_note;
    if (index >= num_notes) return 0;
    play_entry(index);
    next_note = static_cast<u8>(index + 1);
    return static_cast<u16>(Notes[index].duration * 10);
}
}  // namespace

u8 MUSIC_GetNote(const char* name) {
    constexpr s8 kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
    const char c = name[0] >= 'A' && name[0] <= 'G' ? static_cast<char>(name[0] - 'A' + 'a') : name[0];
    if (c < 'a' || c > 'g') return 0;
    int n = kSemitone[c - 'a'] - 8;
    const char* p = name + 1;
    if (*p == 'x' || *p == 'X') {
        ++n;
        ++p;
    }
    if (*p >= '0' && *p <= '9') {
        if (*p > '4') return 0;
        n += 12 * (*p - '0' + 1);
    }
    return static_cast<u8>(n < 0 ? 0 : n);
}

u16 MUSIC_NoteFrequency(u8 note) {
    if (note == 0) return 0;
    const unsigned octave = (note - 1u) / 12u;
    return octave >= 16 ? 0 : static_cast<u16>(kFreqs[(note - 1u) % 12u] << octave);
}

int MUSIC_GetSound(Music music) {
    num_notes = 0;
    next_note = 1;
    Volume = level_for(100);
    if (music >= MUSIC_TOTAL) return -1;
    return CONFIG_IniParse("media/sound.ini", sound_ini_pair, &music) ? -1 : 0;
}

void MUSIC_Play(Music music) {
    // The tick must not advance the old tune while the table is rewritten.
    SOUND_Stop();
    vibrate = 1;
    if (MUSIC_GetSound(music) != 0 || num_notes == 0 || Notes[0].duration == 0) return;
    play_entry(0);
    SOUND_Start(Notes[0].duration * 10u, next_note_cb, vibrate);
}

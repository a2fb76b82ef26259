/*
 * Turns the level changes of one pin into 16-bit samples, each holding the share of its interval
 * that the pin spent high. The port listener runs advance() before it stores the new level, so
 * elapsed time is charged to the level that held during it. finish() accounts the time up to now
 * and then seeks back to overwrite the header, so the final sizes appear only when the output can
 * seek.
 */
#include "sim/observers/wav.h"

namespace sim {
namespace {
void put16(std::FILE* f, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void put32(std::FILE* f, uint32_t v) {
    put16(f, static_cast<uint16_t>(v));
    put16(f, static_cast<uint16_t>(v >> 16));
}
constexpr uint32_t kHeaderBytes = 44;
constexpr double kFull = 32767.0;
}  // namespace

WavRecorder::WavRecorder(Mcu& m, int port, int pin, std::FILE* out) : mcu_(m), out_(out) {
    // Chosen so that the RIFF size, which adds 36, comes out as exactly 0xffffffff and does not
    // wrap.
    write_header(0xffffffffu - (kHeaderBytes - 8));
    level_ = m.gpio[port].level(pin);
    last_ = m.now();
    // Samples count from power-on, so a sample's time is its index / 48 kHz.
    advance(last_);
    m.gpio[port].listen([this, pin](int p, bool level) {
        if (p != pin) return;
        advance(mcu_.now());
        level_ = level;
    });
}

// Working from the index keeps rounding from building up: boundaries fall at 20833, 41666 and
// 62500 ns.
Time WavRecorder::boundary(uint64_t k) const { return k * 1000000000ull / kRate; }

// Accounts the current level from last_ to t, writing every sample that ends by t.
void WavRecorder::advance(Time t) {
    while (boundary(written_ + 1) <= t) {
        const Time end = boundary(written_ + 1);
        const Time start = boundary(written_);
        if (level_) high_ns_ += end - (last_ > start ? last_ : start);
        const double avg = static_cast<double>(high_ns_) / static_cast<double>(end - start);
        put16(out_, static_cast<uint16_t>(static_cast<int16_t>(avg * kFull + 0.5)));
        ++written_;
        high_ns_ = 0;
        last_ = end;
    }
    // The open sample keeps its high time until a later call closes it.
    if (level_ && t > last_) high_ns_ += t - last_;
    last_ = t;
}

void WavRecorder::write_header(uint32_t data_bytes) {
    std::fwrite("RIFF", 1, 4, out_);
    put32(out_, data_bytes + kHeaderBytes - 8);
    std::fwrite("WAVEfmt ", 1, 8, out_);
    put32(out_, 16);
    put16(out_, 1);  // PCM
    put16(out_, 1);  // mono
    put32(out_, kRate);
    put32(out_, kRate * 2);
    put16(out_, 2);
    put16(out_, 16);
    std::fwrite("data", 1, 4, out_);
    put32(out_, data_bytes);
}

void WavRecorder::finish() {
    advance(mcu_.now());
    const uint64_t bytes = written_ * 2;
    // The cap leaves room for the 36 header bytes that write_header() adds in 32 bits.
    const uint32_t data = bytes > 0xffffffffu - kHeaderBytes ? 0xffffffffu - kHeaderBytes : static_cast<uint32_t>(bytes);
    if (std::fseek(out_, 0, SEEK_SET) == 0) write_header(data);
    std::fflush(out_);
}

}  // namespace sim

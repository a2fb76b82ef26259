/*
 * Runs SCSI commands as chains of callbacks: command() sends the wrapper, data_phase() moves the
 * payload if there is one, and status_phase() checks the answer and builds the ScsiResult. The tag
 * made in command() is handed down the chain, so a status is accepted only for its own command. A
 * stall after the command block is cleared and the chain goes on, while other failures there end
 * in a reset. Nothing queues commands, so the next one belongs in the callback of the last, as in
 * probe().
 */
#include "sim/peers/usb_storage.h"

#include <algorithm>
#include <cstdio>

namespace sim {
namespace {

void put_le32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// SCSI data is big-endian, unlike the little-endian wrapper fields. The caller makes sure four
// bytes are there.
uint32_t be32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Size, signature and tag must all fit, so 13 bytes of ordinary data or the status of an earlier
// command are not mistaken for this one's.
bool is_status(const Bytes& d, uint32_t tag) {
    return d.size() == 13 && d[0] == 'U' && d[1] == 'S' && d[2] == 'B' && d[3] == 'S' &&
           (d[4] | d[5] << 8 | d[6] << 16 | static_cast<uint32_t>(d[7]) << 24) == tag;
}

std::string hex(const Bytes& b) {
    std::string s;
    char h[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(h, sizeof h, i ? " %02x" : "%02x", b[i]);
        s += h;
    }
    return s;
}

// The default 0xff means that no status byte was read.
ScsiResult result(ScsiResult::Outcome o, Bytes data = {}, uint8_t status = 0xff) {
    ScsiResult r;
    r.outcome = o;
    r.data = std::move(data);
    r.status = status;
    return r;
}

// Builds an IN command; write10() turns the direction round afterwards.
ScsiCommand with_cdb(std::initializer_list<uint8_t> cdb, uint32_t length) {
    return {Bytes(cdb), true, length, {}};
}

}  // namespace

std::optional<std::string> MassStorageHost::describe(const Bytes& p) {
    // The 0 for short packets is harmless, since both wrapper forms need at least 13 bytes.
    const uint32_t tag = p.size() >= 8 ? static_cast<uint32_t>(p[4] | p[5] << 8 | p[6] << 16 | p[7] << 24) : 0;
    char line[64];
    if (p.size() == 31 && p[0] == 'U' && p[1] == 'S' && p[2] == 'B' && p[3] == 'C') {
        const uint32_t length = static_cast<uint32_t>(p[8] | p[9] << 8 | p[10] << 16 | p[11] << 24);
        std::snprintf(line, sizeof line, "CBW tag=%u %s length=%u cdb=", tag, p[12] & 0x80 ? "in" : "out", length);
        // The command starts at byte 15 and is capped at 16 bytes, which is exactly the end of the
        // 31-byte wrapper.
        return line + hex(Bytes(p.begin() + 15, p.begin() + 15 + std::min<int>(p[14] & 0x1F, 16)));
    }
    // The tag comes from the packet itself, so here only size and signature decide.
    if (is_status(p, tag)) {
        std::snprintf(line, sizeof line, "CSW tag=%u status=%u", tag, p[12]);
        return line;
    }
    return std::nullopt;
}

Bytes MassStorageHost::command_block(uint32_t tag, const ScsiCommand& c) {
    Bytes b(31, 0);
    b[0] = 'U', b[1] = 'S', b[2] = 'B', b[3] = 'C';
    put_le32(b, 4, tag);
    put_le32(b, 8, c.length);
    b[12] = c.to_host ? 0x80 : 0x00;
    b[14] = static_cast<uint8_t>(c.cdb.size());
    for (size_t i = 0; i < c.cdb.size() && i < 16; ++i) b[15 + i] = c.cdb[i];
    return b;
}

// The allocation length goes both into the CDB and into the wrapper's length, so device and
// transport expect the same amount.
ScsiCommand MassStorageHost::inquiry(uint8_t alloc, bool evpd) {
    return with_cdb({0x12, static_cast<uint8_t>(evpd), 0, 0, alloc, 0}, alloc);
}
ScsiCommand MassStorageHost::test_unit_ready() { return with_cdb({0x00, 0, 0, 0, 0, 0}, 0); }
ScsiCommand MassStorageHost::request_sense(uint8_t alloc) { return with_cdb({0x03, 0, 0, 0, alloc, 0}, alloc); }
ScsiCommand MassStorageHost::mode_sense(uint8_t alloc) { return with_cdb({0x1A, 0, 0x3F, 0, alloc, 0}, alloc); }
ScsiCommand MassStorageHost::read_format_capacities(uint16_t alloc) {
    return with_cdb({0x23, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(alloc >> 8), static_cast<uint8_t>(alloc), 0},
                    alloc);
}
// This command has no allocation field; its answer is 8 bytes, the last block number and the block
// size.
ScsiCommand MassStorageHost::read_capacity() { return with_cdb({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8); }

ScsiCommand MassStorageHost::read10(uint32_t lba, uint16_t count, uint32_t block) {
    return with_cdb({0x28, 0, static_cast<uint8_t>(lba >> 24), static_cast<uint8_t>(lba >> 16),
                     static_cast<uint8_t>(lba >> 8), static_cast<uint8_t>(lba), 0, static_cast<uint8_t>(count >> 8),
                     static_cast<uint8_t>(count), 0},
                    count * block);
}

ScsiCommand MassStorageHost::write10(uint32_t lba, Bytes data, uint32_t block) {
    // The data should be whole blocks: 8192 bytes with 4096-byte blocks give a count of 2.
    const uint16_t count = static_cast<uint16_t>(data.size() / block);
    // READ(10) and WRITE(10) share their layout, so only the opcode, direction and payload need
    // changing.
    ScsiCommand c = read10(lba, count, block);
    c.cdb[0] = 0x2A;
    c.to_host = false;
    c.length = static_cast<uint32_t>(data.size());
    c.out = std::move(data);
    return c;
}

void MassStorageHost::command(ScsiCommand c, Done done) {
    const uint32_t tag = ++tag_;
    // Shared ownership keeps the command alive until the callback, which runs after this
    // function's arguments may be gone.
    auto cmd = std::make_shared<ScsiCommand>(std::move(c));
    Bytes cbw = command_block(tag, *cmd);
    host_.note(*describe(cbw));
    host_.bulk_out(kEpOut, std::move(cbw), [this, cmd, tag, done](Transfer t) {
        if (t.reply == UsbReply::Stall) {
            host_.note("stall on the command block");
            return reset_recovery([done] { done(result(ScsiResult::Stalled)); });
        }
        if (!t.ok()) {
            // With no answer at all there is no recovery attempt, unlike after a stall.
            host_.note("no answer to the command block");
            return done(result(ScsiResult::NoDevice));
        }
        data_phase(*cmd, tag, done);
    });
}

void MassStorageHost::data_phase(const ScsiCommand& c, uint32_t tag, Done done) {
    if (c.length == 0) return status_phase(tag, {}, false, done);
    // `c` is only a reference, so the callback takes a copy of the direction instead.
    auto after = [this, tag, done, in = c.to_host](Transfer t) {
        if (t.reply == UsbReply::Stall) {
            host_.note(in ? "stall in the data phase (IN)" : "stall in the data phase (OUT)");
            // A stall may just end the data early. The halt is cleared, the bytes so far are kept
            // and the status is still read.
            return clear_halt(in ? 0x81 : 0x02, [this, tag, done, data = std::move(t.data)] {
                status_phase(tag, data, false, done);
            });
        }
        if (!t.ok()) {
            host_.note("timeout in the data phase");
            return reset_recovery([done] { done(result(ScsiResult::PhaseError)); });
        }
        // A device that skips the data phase sends its status instead; an
        // operating system takes it as the status.
        if (in && is_status(t.data, tag)) {
            // The status has now been consumed, so the chain ends here; status_phase() would wait
            // for a second one.
            host_.note("status in place of data");
            const uint8_t status = t.data[12];
            host_.note(*describe(t.data));
            return done(result(status == 0 ? ScsiResult::Passed : ScsiResult::Failed, {}, status));
        }
        host_.note(std::string(in ? "data in " : "data out ") + std::to_string(t.data.size()) + " bytes");
        status_phase(tag, std::move(t.data), false, done);
    };
    if (c.to_host) host_.bulk_in(kEpIn, c.length, after);
    else host_.bulk_out(kEpOut, c.out, after);
}

void MassStorageHost::status_phase(uint32_t tag, Bytes data, bool retried, Done done) {
    host_.bulk_in(kEpIn, 13, [this, tag, data = std::move(data), retried, done](Transfer t) mutable {
        // A stalled status is read once more after clearing the halt; a second stall falls through
        // to the reset below.
        if (t.reply == UsbReply::Stall && !retried) {
            host_.note("stall on the status");
            return clear_halt(0x81, [this, tag, data = std::move(data), done]() mutable {
                status_phase(tag, std::move(data), true, done);
            });
        }
        // Checking the wrapper first guarantees that byte 12 exists. A status above 1 is a phase
        // error, which calls for a reset.
        if (!t.ok() || !is_status(t.data, tag) || t.data[12] > 1) {
            host_.note(t.ok() ? "bad status wrapper" : "no status");
            return reset_recovery([done, data = std::move(data)]() mutable {
                done(result(ScsiResult::PhaseError, std::move(data)));
            });
        }
        const uint8_t status = t.data[12];
        host_.note(*describe(t.data));
        done(result(status == 0 ? ScsiResult::Passed : ScsiResult::Failed, std::move(data), status));
    });
}

void MassStorageHost::clear_halt(int ep_address, std::function<void()> done) {
    // The outcome is ignored so that recovery goes on even if the device refuses the request.
    host_.control({0x02, 1, 0, static_cast<uint16_t>(ep_address), 0}, {}, [done](Transfer) { done(); });
}

void MassStorageHost::reset_recovery(std::function<void()> done) {
    host_.note("reset recovery");
    // Bulk-only transport wants this order: the class reset first, then the halts of the IN and
    // OUT endpoints.
    host_.control({0x21, 0xFF, 0, 0, 0}, {}, [this, done](Transfer) {
        clear_halt(0x81, [this, done] { clear_halt(0x02, done); });
    });
}

void MassStorageHost::probe(std::function<void(bool)> done) {
    // The results of the first two commands are ignored; the capacity and the read of block 0
    // decide.
    command(inquiry(), [this, done](ScsiResult) {
        command(test_unit_ready(), [this, done](ScsiResult) {
            command(read_capacity(), [this, done](ScsiResult r) {
                if (!r.passed() || r.data.size() < 8) {
                    host_.note("no medium");
                    return done(false);
                }
                // The device reports its last block, so 2047 means 2048 blocks.
                block_count = be32(r.data, 0) + 1;
                block_size = be32(r.data, 4);
                host_.note("disk: " + std::to_string(block_count) + " blocks of " + std::to_string(block_size) +
                           " bytes");
                // Uses the block size just reported, not read10()'s default.
                command(read10(0, 1, block_size), [done](ScsiResult b) { done(b.passed()); });
            });
        });
    });
}

}  // namespace sim

/*
 * Simulates a NOR flash chip byte by byte. exchange() takes the command byte, then collects
 * address and data or answers reads; selected(false) hands a complete transaction to finish(), so
 * programs, erases and latch changes take effect only at deselect. The cells live in FlashStore,
 * whose changes widen one dirty range that flush() writes to the backing file, if there is one.
 * Busy time is a deadline compared with the virtual clock, not a scheduled event.
 */
#include "sim/chips/spi_flash.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/mcu/mcu.h"

namespace sim {
namespace {

constexpr uint32_t kSector = 4096;
// Three address bytes reach 16 MB: a larger chip in 3-byte mode shows only
// its first 16 MB, again and again above them.
constexpr uint32_t kReach = 1u << 24;
constexpr uint32_t kGenericBytes = 8u << 20;

// Typical figures from the families' datasheets.
constexpr FlashFamily kSst25{"SST25 word AAI", 1, 0xAD, 0x3C, true, true, us(10), us(10), ms(18)};
constexpr FlashFamily kSst25Byte{"SST25 byte AAI", 1, 0xAF, 0x0C, false, true, us(20), us(20), ms(25)};
// With no protect bits, write_protected() goes by bpr_locked_ instead of the status register. This
// family therefore powers up locked until, after WREN, ULBPR or a WBPR of zero bytes only.
constexpr FlashFamily kSst26{"SST26 protection register", 256, 0, 0, true, true, us(1500), 0, ms(18)};
constexpr FlashFamily kWinbond{"W25 page", 256, 0, 0x1C, true, false, us(700), 0, ms(45)};
constexpr FlashFamily kPage{"page program", 256, 0, 0x3C, true, false, us(700), 0, ms(45)};
constexpr FlashFamily kPageOld{"page program, 0x90 only", 256, 0, 0x3C, false, false, us(700), 0, ms(45)};

// log2 of the chip's sector count.
std::optional<uint32_t> sectors_log2(uint8_t mfr, uint8_t type, uint8_t cap) {
    // The result is an exponent over 4096-byte sectors. For 0xEF, type 0x40, capacity 0x17 it is 7
    // + 4 = 11: 2048 sectors, 8 MB.
    switch (mfr) {
    case 0xBF:
        if (type == 0x25 || type == 0x26) return (cap & 7u) + 8;
        return std::nullopt;
    case 0xEF:
        if (type == 0x40) return (cap & 0x0Fu) + 4;
        return std::nullopt;
    case 0xC2:
        if (type == 0x20) return (cap & 0x0Fu) + 4;
        return std::nullopt;
    case 0x9D:
        if (type == 0x40 || type == 0x60 || type == 0x30) return (cap & 0x0Fu) + 4;
        return std::nullopt;
    case 0x1F:
        // Here the size sits in the low five bits of the type byte and the capacity byte is
        // ignored: type 0x47 gives 7 + 3 = 10, or 4 MB.
        if ((type & 0xE0) == 0x40) return (type & 0x1Fu) + 3;
        return std::nullopt;
    case 0x7F:
        if (type == 0x9D && cap == 0x46) return 10;
        return std::nullopt;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<FlashChip> flash_chip_for(uint32_t id) {
    // Must come before the split below, which would read this 16-bit id as manufacturer 0x00 and
    // reject it.
    if (id == 0xBF48) return FlashChip{&kSst25Byte, 0xFFFFFF, 0xBF48, 16 * kSector};
    // The casts below would drop higher bits, and the rest could match a known chip by accident.
    if (id > 0xFFFFFF) return std::nullopt;
    const uint8_t mfr = static_cast<uint8_t>(id >> 16), type = static_cast<uint8_t>(id >> 8);
    const auto log2 = sectors_log2(mfr, type, static_cast<uint8_t>(id));
    if (!log2) return std::nullopt;
    // Needs 64 bits: the exponent can reach 31 + 3 = 34. The size is narrowed only after it has
    // been capped at kReach.
    const uint64_t bytes = (uint64_t{1} << *log2) * kSector;
    const FlashFamily* f = &kPage;
    if (mfr == 0xBF) f = type == 0x25 ? &kSst25 : &kSst26;
    else if (mfr == 0xEF) f = &kWinbond;
    return FlashChip{f, id, static_cast<uint16_t>(id >> 8), static_cast<uint32_t>(std::min<uint64_t>(bytes, kReach))};
}

FlashChip flash_chip_custom(uint32_t jedec, uint32_t bytes) {
    return FlashChip{&kPage, jedec, static_cast<uint16_t>(jedec >> 8), bytes};
}

FlashChip flash_chip_generic(uint32_t id, bool answers_jedec) {
    if (!answers_jedec) return FlashChip{&kPageOld, 0xFFFFFF, static_cast<uint16_t>(id), kGenericBytes};
    return flash_chip_custom(id, kGenericBytes);
}

// ---- cells and backing file

namespace {
// Copy-on-write pages: blank (anonymous) or the file's own until written.
uint8_t* map_volume(uint32_t bytes, int fd) {
    // Stores into a private mapping never reach the file, which is why flush() has to write them
    // out itself.
    const int flags = MAP_PRIVATE | (fd < 0 ? MAP_ANONYMOUS : 0);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}
}  // namespace

// Held as the volume's bytes, the complement of the cells: an erased chip is
// zeros, which cost nothing until used.
FlashStore::FlashStore(uint32_t bytes) : size_(bytes), volume_(map_volume(bytes, -1)) {
    if (!volume_) throw std::bad_alloc();
}

FlashStore::~FlashStore() {
    // Has to come first, as it reads the dirty range from the mapping and writes through the
    // descriptor.
    flush();
    ::munmap(volume_, size_);
    if (fd_ >= 0) ::close(fd_);
}

namespace {
// Copies `n` bytes from `in` to `out`, in the kernel where it can.
bool copy_bytes(int in, int out, size_t n) {
    off_t from = 0, to = 0;
    while (n) {
        // Both offsets are advanced by the call, so if it stops early the loop below resumes at
        // the same place.
        const ssize_t k = ::copy_file_range(in, &from, out, &to, n, 0);
        if (k <= 0) break;
        n -= static_cast<size_t>(k);
    }
    std::vector<char> buf(1 << 16);
    while (n) {
        const ssize_t k = ::pread(in, buf.data(), std::min(n, buf.size()), from);
        // A source that ends early or a short write counts as failure, so a partial image is never
        // linked into place.
        if (k <= 0 || ::pwrite(out, buf.data(), static_cast<size_t>(k), to) != k) return false;
        from += k;
        to += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Writes the new image beside the target and links it into place, so a run
// that starts at the same moment sees either no file or the whole image: a
// copy of `seed` when that has the chip's size, else a blank (sparse) file.
std::optional<std::string> create_image(const std::string& path, const std::string& seed, size_t size) {
    // The process id keeps simultaneous runs off each other's temporary file, and the shared
    // directory lets link() work, as it cannot cross file systems.
    const std::string tmp = path + ".new." + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return path + ": cannot create the volume image: " + std::strerror(errno);
    // The extended file reads as zeros, which in complement form is an erased chip.
    bool written = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    const int in = seed.empty() ? -1 : ::open(seed.c_str(), O_RDONLY);
    struct stat st {};
    if (written && in >= 0 && ::fstat(in, &st) == 0 && static_cast<uint64_t>(st.st_size) == size)
        written = copy_bytes(in, fd, size);
    if (in >= 0) ::close(in);
    ::close(fd);
    // EEXIST means another run linked its image first. That is a success: attach() then opens
    // whatever stands at the path.
    const bool linked = written && (::link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST);
    const int err = errno;
    ::unlink(tmp.c_str());
    if (!linked) return path + ": cannot create the volume image: " + std::strerror(err);
    return std::nullopt;
}
}  // namespace

std::optional<std::string> FlashStore::attach(const std::string& path, const std::string& seed) {
    int fd = ::open(path.c_str(), O_RDWR);
    // Only a missing file is created; any other failure to open, such as denied permission, is
    // reported.
    if (fd < 0 && errno == ENOENT) {
        if (auto err = create_image(path, seed, size_)) return err;
        fd = ::open(path.c_str(), O_RDWR);
    }
    if (fd < 0) return path + ": cannot open the volume image: " + std::strerror(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != size_) {
        ::close(fd);
        return path + ": the volume image is " + std::to_string(st.st_size) + " bytes, the flash chip holds " +
               std::to_string(size_);
    }
    // The old mapping is given up only once the new one exists, so every error return leaves the
    // store as it was.
    uint8_t* mapped = map_volume(size_, fd);
    if (!mapped) {
        const int err = errno;
        ::close(fd);
        return path + ": cannot map the volume image: " + std::strerror(err);
    }
    ::munmap(volume_, size_);
    // Cells programmed before this point are gone with the old mapping; the file's contents
    // replace them.
    volume_ = mapped;
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return std::nullopt;
}

// Keeps a single range, so changes at 0x1000 and 0x5000 make flush() write everything from 0x1000
// to 0x5000. The caller must already have reduced the address below the chip size.
void FlashStore::touch(uint32_t a, uint32_t n) {
    dirty_lo_ = std::min(dirty_lo_, a);
    dirty_hi_ = std::max(dirty_hi_, a + n);
}

// ORing the complement into the volume is an AND on the cells. Programming 0xF0 over cell 0x3C
// turns volume byte 0xC3 into 0xCF, so the cell reads 0x30.
void FlashStore::program(uint32_t a, uint8_t v) {
    a %= size();
    volume_[a] |= static_cast<uint8_t>(~v);  // cells only go from 1 to 0
    touch(a, 1);
}

// Unlike the byte accessors, an erase running past the end of the chip is cut short, not wrapped.
void FlashStore::erase(uint32_t a, uint32_t n) {
    a %= size();
    n = std::min(n, size() - a);
    std::memset(volume_ + a, 0, n);
    touch(a, n);
}

void FlashStore::flush() {
    // The reset values, lowest at the maximum and highest at 0, make an untouched range look empty
    // here.
    if (dirty_lo_ >= dirty_hi_) return;
    if (fd_ >= 0) {
        // The store holds the file's own bytes: they go out as they are.
        const size_t n = dirty_hi_ - dirty_lo_;
        if (::pwrite(fd_, volume_ + dirty_lo_, n, dirty_lo_) != static_cast<ssize_t>(n))
            halt(1, std::string("cannot write the volume image: ") + std::strerror(errno));
    }
    dirty_lo_ = UINT32_MAX;
    dirty_hi_ = 0;
}

std::vector<uint8_t> FlashStore::logical(uint32_t a, uint32_t n) const {
    std::vector<uint8_t> out(n);
    for (uint32_t i = 0; i < n; ++i) out[i] = volume_[(a + i) % size_];
    return out;
}

// Overwrites the bytes outright, so it can also set cell bits that program() could only clear.
void FlashStore::set_logical(uint32_t a, const std::vector<uint8_t>& bytes) {
    for (uint32_t i = 0; i < bytes.size(); ++i) {
        const uint32_t at = (a + i) % size_;  // wraps as the chip's addressing does
        volume_[at] = bytes[i];
        touch(at, 1);
    }
    flush();
}

// ---- the chip on the bus

namespace {
enum : uint8_t {
    WRSR = 0x01, PP = 0x02, READ = 0x03, WRDI = 0x04, RDSR = 0x05, WREN = 0x06, FAST_READ = 0x0B,
    SE = 0x20, WBPR = 0x42, EWSR = 0x50, DBSY = 0x80, REMS = 0x90, ULBPR = 0x98, RDID = 0x9F,
};
}  // namespace

SpiFlash::SpiFlash(Mcu& m, const FlashChip& chip, FlashStore& store) : mcu_(m) { refit(chip, store); }

// Keeps only a pointer to the store, which must outlive its use here, and leaves the cells alone.
// Everything volatile goes back to its power-up value, including the change count that
// fail_power_at() refers to.
void SpiFlash::refit(const FlashChip& chip, FlashStore& store) {
    chip_ = chip;
    store_ = &store;
    wel_ = aai_ = ignore_ = false;
    sr_bp_ = chip.family->starts_protected ? chip.family->protect_bits : 0;
    bpr_locked_ = chip.family->starts_protected && !chip.family->protect_bits;
    last_cmd_ = cmd_ = 0;
    idx_ = addr_ = aai_addr_ = 0;
    busy_until_ = 0;
    erases_ = changes_ = 0;
    power_fails_at_ = -1;
}

// Callers run this before they touch the store, so a power cut at change n leaves changes 0 to n -
// 1 in the cells and nothing of n.
void SpiFlash::count_change() {
    if (changes_ == power_fails_at_) halt(1, "power cut at flash change " + std::to_string(changes_));
    ++changes_;
}

bool SpiFlash::busy() const { return mcu_.now() < busy_until_; }

// Protection is all or nothing: one set protect bit blocks the whole chip, whatever the address.
bool SpiFlash::write_protected() const {
    return chip_.family->protect_bits ? (sr_bp_ & chip_.family->protect_bits) != 0 : bpr_locked_;
}

// sr_bp_ already holds its bits in register position. During a busy auto-increment step on an
// unprotected chip this gives 1 | 2 | 0x40 = 0x43.
uint8_t SpiFlash::status() const {
    return static_cast<uint8_t>((busy() ? 1 : 0) | (wel_ ? 2 : 0) | sr_bp_ | (aai_ ? 0x40 : 0));
}

void SpiFlash::start_busy(Time ns) { busy_until_ = mcu_.now() + ns; }

void SpiFlash::selected(bool on) {
    if (on) {
        idx_ = 0;
        data_.clear();
        return;
    }
    // Selecting without sending a byte runs nothing, and clearing idx_ afterwards keeps a repeated
    // deselect from running the command twice.
    if (idx_ && !ignore_) finish();
    idx_ = 0;
}

uint8_t SpiFlash::exchange(uint8_t mosi) {
    // The decision to ignore is made once, at the command byte, and holds until deselect even if
    // the chip becomes idle meanwhile.
    if (idx_++ == 0) {
        cmd_ = mosi;
        // A busy chip answers only its status; in an auto-address-increment
        // sequence it takes only the next step, status and its end.
        ignore_ = (busy() && cmd_ != RDSR) ||
                  (aai_ && cmd_ != RDSR && cmd_ != WRDI && cmd_ != chip_.family->aai_cmd);
        return 0xFF;
    }
    return ignore_ ? 0xFF : answer(mosi);
}

// Most significant byte first. The mask pushes out the previous address after three bytes, so
// addr_ needs no clearing between transactions.
void SpiFlash::take_address(uint8_t mosi) { addr_ = (addr_ << 8 | mosi) & 0xFFFFFF; }

uint8_t SpiFlash::answer(uint8_t mosi) {
    const uint32_t n = idx_ - 1;  // index of this byte after the command
    switch (cmd_) {
    // Computed anew for each byte, so firmware can poll within one transaction.
    case RDSR: return status();
    case RDID:
        if (!chip_.family->answers_jedec || n > 3) return 0xFF;
        return static_cast<uint8_t>(chip_.jedec >> (8 * (3 - n)));
    case REMS:
        if (n <= 3) return 0xFF;
        // Two bytes alternate after the three address bytes: for 0xBF48, n = 4 gives 0xBF and n =
        // 5 gives 0x48.
        return static_cast<uint8_t>(n % 2 ? chip_.rems : chip_.rems >> 8);
    case READ:
    case FAST_READ: {
        // FAST_READ has one dummy byte after the address, so its first cell comes at n = 5, not 4.
        const uint32_t header = cmd_ == READ ? 3 : 4;
        if (n <= 3) take_address(mosi);
        if (n <= header) return 0xFF;
        return store_->cell(addr_ + (n - header - 1));
    }
    default:
        // Once a sequence is running, its later steps carry no address: every byte after the
        // command is data.
        if (cmd_ == chip_.family->aai_cmd && aai_) {
            data_.push_back(mosi);
        } else if (n <= 3 && (cmd_ == PP || cmd_ == SE || cmd_ == chip_.family->aai_cmd)) {
            take_address(mosi);
        } else {
            data_.push_back(mosi);
        }
        return 0xFF;
    }
}

void SpiFlash::finish_program() {
    const uint32_t page = chip_.family->page_size;
    // Slots not sent stay 0xFF and leave their cells unchanged. With 256-byte pages, four bytes
    // from 0x1FE land at 0x1FE, 0x1FF, 0x100 and 0x101; if more than a page is sent, the later
    // bytes replace the earlier ones.
    std::vector<uint8_t> latch(page, 0xFF);
    for (size_t i = 0; i < data_.size(); ++i) latch[(addr_ + i) % page] = data_[i];
    if (!write_protected() && !data_.empty()) {
        count_change();
        const uint32_t base = addr_ - addr_ % page;
        for (uint32_t i = 0; i < page; ++i) store_->program(base + i, latch[i]);
    }
    // The chip goes busy even when protection blocked the program.
    start_busy(chip_.family->program_ns);
}

void SpiFlash::finish_aai() {
    const uint32_t step = chip_.family->aai_cmd == 0xAD ? 2 : 1;
    if (!aai_) {
        // The opening step needs WREN and a full address: the command plus three bytes make idx_
        // 4. wel_ then stays set through the sequence.
        if (!wel_ || idx_ < 4) return;
        aai_ = true;
        aai_addr_ = addr_ & ~(step - 1);  // word steps ignore address bit 0
    }
    if (data_.size() < step) return;
    if (!write_protected()) {
        count_change();
        for (uint32_t i = 0; i < step; ++i) store_->program(aai_addr_ + i, data_[i]);
    }
    // The address moves on even when protection kept the data out.
    aai_addr_ += step;
    start_busy(chip_.family->step_ns);
}

void SpiFlash::finish() {
    const uint8_t cmd = cmd_;
    const uint8_t prev = last_cmd_;
    last_cmd_ = cmd;
    switch (cmd) {
    case WREN: wel_ = true; return;
    // Also ends an auto-increment sequence, but exchange() ignores it while a step is still busy.
    case WRDI:
        wel_ = false;
        aai_ = false;
        return;
    case WRSR:
        // EWSR does nothing itself; it permits a status write only when it was the last command
        // carried out. Bits outside protect_bits are dropped.
        if ((prev == EWSR || wel_) && !data_.empty()) sr_bp_ = data_[0] & chip_.family->protect_bits;
        wel_ = false;
        return;
    case PP:
        if (wel_ && idx_ >= 4) finish_program();
        wel_ = false;
        break;
    case SE:
        if (wel_ && idx_ >= 4) {
            if (!write_protected()) {
                count_change();
                // Any address in the sector selects it: 0x2ABC erases from 0x2000.
                store_->erase(addr_ - addr_ % kSector, kSector);
                ++erases_;
            }
            start_busy(chip_.family->erase_ns);
        }
        wel_ = false;
        break;
    case WBPR:
    case ULBPR:
        if (!chip_.family->protect_bits && wel_)
            bpr_locked_ = cmd == WBPR && std::any_of(data_.begin(), data_.end(), [](uint8_t b) { return b; });
        wel_ = false;
        return;
    default:
        if (cmd != chip_.family->aai_cmd) return;
        finish_aai();
        break;
    }
    // Cases that break may have changed cells; those that return cannot have.
    store_->flush();
}

}  // namespace sim

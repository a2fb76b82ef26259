// The flash chip and the volume it holds (--image, --flash-id), and the
// report of the USB mode the firmware enters on a volume it cannot mount.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "arm_run.h"
#include "extension.h"
#include "run.h"
#include "sim/board/board.h"
#include "sim/chips/spi_flash.h"

namespace emu {
namespace {

constexpr char kImage[] = "tazu.img";
constexpr uint32_t kFlashId = 0xEF4017;

// Six hex digits: a JEDEC id; four: the 0x90 answer of a chip that answers
// nothing else. An id outside the table gives a generic chip, which the
// firmware does not recognise.
std::optional<sim::FlashChip> parse_flash_id(const std::string& v) {
    const bool jedec = v.size() == 6;
    if (!jedec && v.size() != 4) return std::nullopt;
    for (char c : v)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const unsigned long id = std::strtoul(v.c_str(), nullptr, 16);
    if (auto chip = sim::flash_chip_for(static_cast<uint32_t>(id))) return chip;
    return sim::flash_chip_generic(static_cast<uint32_t>(id), jedec);
}

Error check_flash_id(const std::string& v) {
    if (parse_flash_id(v)) return std::nullopt;
    return "--flash-id needs a JEDEC id of six hex digits (EF40xx, C220xx, 9D40xx, 1F4x.., 7F9D46, BF25xx, BF26xx; "
           "any other is a generic chip the firmware does not recognise) or BF48 for the chip that answers only "
           "0x90, got '" + v + "'";
}

// The default volume packed for a chip of `bytes`; an empty file when the
// default files do not fit one. An ARM run's carries the ARM build's module
// images: the file of the same name in that build's fs/.
std::string default_volume(const Run& run, uint32_t bytes) {
    std::string path = bytes == 8u << 20 ? QV_DEFAULT_IMAGE : QV_DEFAULT_IMAGE_SIZED;
    if (bytes != 8u << 20) path.replace(path.find("%K"), 2, std::to_string(bytes >> 10));
    if (run.arm) path = run.arm->volume_folder() + path.substr(path.rfind('/'));
    return path;
}

void accept(Run& run) {
    const std::string* id = run.value("--flash-id");
    const sim::FlashChip chip = id ? *parse_flash_id(*id) : *sim::flash_chip_for(kFlashId);
    auto store = std::make_shared<sim::FlashStore>(chip.bytes);
    const std::string path = run.value("--image") ? *run.value("--image") : kImage;
    const std::string seed = default_volume(run, chip.bytes);
    struct stat st {};
    const bool blank = access(path.c_str(), F_OK) != 0 && (stat(seed.c_str(), &st) != 0 || st.st_size != chip.bytes);
    if (auto err = store->attach(path, seed)) sim::halt(1, *err);
    if (blank)
        std::fprintf(stderr, "tazu-emu: %s: the default files do not fit a %u KB chip; the new volume is blank\n",
                     path.c_str(), chip.bytes >> 10);
    sim::board().fit_flash(chip, std::move(store));
    sim::board().on_usb_connect([] {
        std::fprintf(stderr, "tazu-emu: USB mass-storage mode at %s s (the volume is offered to a computer)\n",
                     seconds_text(sim::mcu().now()).c_str());
    });
}

const bool registered = add_extension({
    .name = "storage",
    .options = {{"--image", nullptr}, {"--flash-id", check_flash_id}},
    .outputs = {},
    .actions = {},
    .accept = accept,
    .attach = {},
    .finish = {},
    .panel = {},
});

}  // namespace
}  // namespace emu

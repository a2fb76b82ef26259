// The protocol module loader's checks on any file: an image that fails
// either check (the signature of this build's flash layout in its first
// word, the tag of its RAM layout in its last) must leave no protocol
// loaded. An input that would pass both is skipped: the loader would then
// run its code, which is not what this target tries.
#include <cstring>

#include "config/model.h"
#include "harness.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"

namespace {

u32 word_at(const uint8_t* p) {
    u32 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

volatile u32& loaded_protocol() { return *reinterpret_cast<volatile u32*>(static_cast<uintptr_t>(MODULE_AREA)); }

bool passes_both_checks(const uint8_t* data, size_t size) {
    const size_t read = size < MODULE_FILE_MAX ? size : MODULE_FILE_MAX;
    return read >= 2 * sizeof(u32) &&
           word_at(data) == static_cast<u32>(reinterpret_cast<uintptr_t>(_data_loadaddr)) &&
           word_at(data + read - sizeof(u32)) == static_cast<u32>(reinterpret_cast<uintptr_t>(_ebss));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxFile || passes_both_checks(data, size)) return -1;
    if (!fuzz::boot(fuzz::Fat::fat12, {{"protocol/PPM.mod", fuzz::text(data, size)}}))
        fuzz::finding("the volume did not mount");
    loaded_protocol() = 0;
    Model.protocol = PROTOCOL_PPM;
    // The first byte picks whether the mismatch warning is shown.
    PROTOCOL_Load(size && data[0] & 1);
    if (loaded_protocol() != 0) fuzz::finding("an image that failed a check was taken as protocol %u", loaded_protocol());
    if (module_matches()) fuzz::finding("a failed image answers the protocol's commands");
    return 0;
}

// The data log's scan for its end at start-up on any datalog.bin: headers
// and records of any selection, cut anywhere, with or without the erased
// tail. The scan must end inside the file, where the next segment may go.
#include "datalog.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxFile) return -1;
    if (!fuzz::boot(fuzz::Fat::fat12, {{"datalog.bin", fuzz::text(data, size)}}))
        fuzz::finding("the volume did not mount");
    DATALOG_Init();
    const s32 left = DATALOG_Remaining();
    if (left < 0 || static_cast<size_t>(left) > size) fuzz::finding("%d bytes left in a log of %zu", left, size);
    return 0;
}

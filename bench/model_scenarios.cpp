// The model texts of the model benchmarks.
#include "model_scenarios.h"

#include <stdio.h>

namespace bench {

std::string big_model_text() {
    std::string t = "name=Big\n[radio]\nprotocol=PPM\n\n[channel1]\ntemplate=complex\n";
    // The size is checked before a block is added, so the text ends past 3950: 59 bytes of header
    // and 43 blocks of 91 make 3972, still under 4096. Scalars run from 10 to 52, which keeps the
    // blocks equally long.
    for (int i = 0; t.size() < 3950; ++i)
        t += "[mixer]\nsrc=AIL\ndest=Ch1\nswitch=FMODE" + std::to_string(i % 3) +
             "\nscalar=" + std::to_string(10 + i) + "\ncurvetype=5point\npoints=-100,-50,0,50,100\n";
    return t;
}

std::string source_text(const char* path) {
    std::string t;
    if (FILE* f = fopen((std::string(QV_SOURCE_DIR "/") + path).c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) t.append(buf, n);
        fclose(f);
    }
    return t;
}

std::string typical_model_text() { return source_text("fs/models/model1.ini"); }

}  // namespace bench

// Fixture for the telemetry pages: the default volume and its look, the
// probe module image as the model's protocol reporting telemetry on, and the
// store of a chosen telemetry type filled as a module fills it.
#pragma once
#include <cstring>

#include "config/display.h"
#include "gui/page_volume.h"
#include "protocol/probe.h"
#include "protocol/protocol.h"
#include "support/module_volume.h"
#include "telemetry.h"

namespace qvtest {

// A value written and marked, as a module writes it.
inline void receive(int id, s32 value) {
    Telemetry.value[id] = value;
    TELEMETRY_SetUpdated(id);
}

class TelemetryOn : public PageSteps<PageVolume> {
  protected:
    void SetUp() override {
        PageSteps::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CONFIG_ReadDisplay();  // the volume's look: its negative style shows
        const std::vector<uint8_t> image = module_image("probe_gui.mod");
        put(module_path(PROTOCOL_PPM), std::string(image.begin(), image.end()));
        load_type(TELEM_TAZU);
    }
    // The protocol loaded again, reporting `type`: the manager clears the store.
    static void load_type(int type) {
        std::memset(probe_answers, 0, sizeof probe_answers);
        std::memset(probe_calls, 0, sizeof probe_calls);
        probe_answers[PROTOCMD_TELEMETRYSTATE] = PROTO_TELEM_ON;
        probe_answers[PROTOCMD_TELEMETRYTYPE] = static_cast<uintptr_t>(type);
        Model.protocol = PROTOCOL_NONE;  // forgets the image, so it is read afresh
        PROTOCOL_Load(1);
        Model.protocol = PROTOCOL_PPM;
        PROTOCOL_Load(1);
    }
    // n page events (100 ms each), then the screen brought up to date.
    static void events(int n = 1) {
        for (int i = 0; i < n; ++i) PAGE_Event();
        GUI_RefreshScreen();
    }
};

}  // namespace qvtest

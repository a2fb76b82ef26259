// The radio images through the protocol manager: the RadioBus board with
// both chips wired, a volume holding the images this test binary linked,
// a clean model with open end points, the 5 ms mixer tick, and a simulated
// receiver whose events are kept.
#pragma once
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "radio/radio_fixture.h"
#include "sim/peers/receiver.h"
#include "support/mixer_lines.h"
#include "support/module_volume.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"

namespace qvtest {

struct RxEvent {
    sim::Time t;
    std::string text;
};

class RadioModules : public RadioBus {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(files.make_blank());
        RadioBus::SetUp();
        Transmitter.module_enable[NRF24L01] = {GPIOA, GPIO13};
        SPI_ProtoInit();
        board().nrf24l01.on_warning([this](const std::string& w) { warnings.push_back(w); });
        std::memset(&Model, 0, sizeof Model);
        proto_state = 0;
        PWR_Init();
        SPIFlash_Init();
        CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);  // the mixer tick, as the main loop starts it
        const char* const images[][2] = {
            {"protocol/Redpine.mod", "redpine.mod"}, {"protocol/Radiolin.mod", "radiolink.mod"},
            {"protocol/Propel.mod", "propel.mod"}};
        for (const auto& [path, image] : images) files.put(path, module_image(image));
        Model.num_channels = 16;
        Model.tx_power = TXPOWER_100mW;
        open_limits();
    }
    void TearDown() override {
        PROTOCOL_DeInit();
        RadioBus::TearDown();
    }
    // Loads the protocol's image, as a model that selects it does.
    void use(u8 protocol) {
        PROTOCOL_DeInit();
        Model.protocol = protocol;
        PROTOCOL_Load(1);
        ASSERT_TRUE(module_matches());
    }
    // Takes a receiver and keeps its events.
    template <class Rx>
    Rx& listen(std::unique_ptr<Rx> r) {
        Rx& ref = *r;
        r->on_event([this](sim::Time t, const std::string& e) { events.push_back({t, e}); });
        rx = std::move(r);
        return ref;
    }
    std::vector<const RxEvent*> with(const std::string& prefix) const {
        std::vector<const RxEvent*> out;
        for (const RxEvent& e : events)
            if (e.text.rfind(prefix, 0) == 0) out.push_back(&e);
        return out;
    }
    // The channel values of the last data event.
    std::vector<int> last_channels() const {
        const auto data = with("data ");
        if (data.empty()) return {};
        std::vector<int> v;
        std::istringstream list(data.back()->text.substr(data.back()->text.find("c=") + 2));
        for (std::string w; std::getline(list, w, ',');) v.push_back(std::stoi(w));
        return v;
    }
    // Every output channel at `percent`.
    static void all_channels(int percent) {
        for (Mixer& m : Model.mixers) m = {};
        for (u8 ch = 0; ch < NUM_OUT_CHANNELS; ++ch) fixed_output(ch, percent);
    }
    ModuleVolume files;
    std::unique_ptr<sim::Receiver> rx;
    std::vector<RxEvent> events;
};

}  // namespace qvtest

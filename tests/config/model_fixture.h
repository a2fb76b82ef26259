// Test fixture part: a fresh FAT volume with a model slot and a layout, the
// file layer mounted on it, and helpers to read back what the firmware wrote.
// A protocol's option table comes from the probe module image, loaded as the
// firmware loads any module: by the model file's protocol line.
#pragma once
#include <cstring>
#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "misc/misc.h"
#include "protocol/probe.h"
#include "support/board.h"
#include "support/module_volume.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/storage/spi_flash.h"

namespace qvtest {

constexpr const char* kLayout = "[gui-24x12]\nBattery=19,11\nquickpage1=Timers\n";

class ModelFile : public PoweredBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(volume_.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512"));
        for (const char* dir : {"models", "template", "layout", "modelico", "media", "protocol"})
            ASSERT_EQ(volume_.mtool("mmd", std::string("::") + dir).status, 0);
        ASSERT_TRUE(volume_.put("layout/default.ini", kLayout));
        std::memset(probe_answers, 0, sizeof(uintptr_t) * (PROTOCMD_MAX_ID + 1));
        boot();
        Transmitter.module_poweramp = 0;
    }

    // Power-on over the image as it is now, with the volume mounted.
    void boot() {
        volume_.fit();
        PoweredBoard::SetUp();
        SPIFlash_Init();
        ASSERT_EQ(FS_Init(), 1);
    }
    // Writes a file and mounts the volume again over the changed image.
    void put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(volume_.put(name, text));
        volume_.fit_now();
        ASSERT_EQ(FS_Init(), 1);
    }
    // The text of a file up to its first zero byte (erased flash past the text).
    std::string text(const std::string& name) const {
        const std::string raw = volume_.type(name);
        return raw.substr(0, raw.find('\0'));
    }
    void load(const std::string& model_text, u8 n = 3) {
        put("models/model" + std::to_string(n) + ".ini", model_text);
        CONFIG_ReadModel(n);
    }
    // The probe image as the protocol's module, answering this option table;
    // the protocol's radio chip is fitted for the test.
    void serve_options(u8 protocol, const char* const* options) {
        const std::vector<uint8_t> image = module_image("probe_model.mod");
        ASSERT_FALSE(image.empty());
        probe_answers[PROTOCMD_GETOPTIONS] = reinterpret_cast<uintptr_t>(options);
        fit_radio_of(protocol);
        put(module_path(protocol), std::string(image.begin(), image.end()));
    }
    static void fit_radio_of(u8 protocol) {
        const Radio radio = PROTOCOL_GetRadio(protocol);
        if (radio != TX_MODULE_LAST) Transmitter.module_enable[radio].port = 1;
    }
    u32 crc() const { return Crc(&Model, sizeof(Model)); }

    Volume volume_;
};

// A powered board over a copy of the default volume, mounted.
class DefaultVolumeBoard : public PoweredBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(volume_.copy_default());
        volume_.fit();
        PoweredBoard::SetUp();
        SPIFlash_Init();
        ASSERT_EQ(FS_Init(), 1);
    }
    Volume volume_;
};

}  // namespace qvtest

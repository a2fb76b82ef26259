// Test fixture part: a fresh FAT volume with a model slot and a layout, the
// file layer mounted on it, and helpers to read back what the firmware wrote.
#pragma once
#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "misc/misc.h"
#include "placeholders.h"
#include "support/board.h"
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
        for (const char* dir : {"models", "template", "layout", "modelico", "media"})
            ASSERT_EQ(volume_.mtool("mmd", std::string("::") + dir).status, 0);
        ASSERT_TRUE(volume_.put("layout/default.ini", kLayout));
        placeholder_log = PlaceholderLog{};
        Transmitter.module_poweramp = 0;
        boot();
    }

    // Power-on over the image as it is now, with the volume mounted.
    void boot() {
        volume_.fit();
        PoweredBoard::SetUp();
        SPIFlash_Init();
        ASSERT_EQ(FS_Init(), 1);
    }
    // The chip takes the image at power-on: a file put later needs a boot.
    void put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(volume_.put(name, text));
        boot();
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
    u32 crc() const { return Crc(&Model, sizeof(Model)); }

    Volume volume_;
};

}  // namespace qvtest

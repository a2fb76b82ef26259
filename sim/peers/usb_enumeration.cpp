// Enumeration as an operating system does it: reset, the device descriptor
// at address 0, an address, the descriptors and strings, the configuration,
// and the mass-storage class's GET MAX LUN.
#include <cstdio>

#include "sim/peers/usb_host.h"

namespace sim {
namespace {

// Converts a string descriptor to UTF-8, skipping its two header bytes. It stops at the
// descriptor's own length or at the bytes received, whichever is less, and an empty reply gives an
// empty string. The unit 0x00E9 becomes C3 A9.
std::string utf16_text(const Bytes& d) {
    std::string s;
    for (size_t i = 2; i + 1 < d.size() && i < d[0]; i += 2) {
        const unsigned c = d[i] | d[i + 1] << 8;
        if (c < 0x80) s += static_cast<char>(c);
        else if (c < 0x800) s += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3f))};
        else s += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | ((c >> 6) & 0x3f)),
                   static_cast<char>(0x80 | (c & 0x3f))};
    }
    return s;
}

// The type goes in the high byte of the value, so string 2 is 0x0302. The language travels in the
// index field and is 0 for other descriptors.
SetupPacket get_descriptor(uint8_t type, uint8_t index, uint16_t lang, uint16_t length) {
    return {0x80, 6, static_cast<uint16_t>(type << 8 | index), lang, length};
}

// Steps run one after another; a step calls `next(false, why)` to stop.
using Next = std::function<void(bool ok, std::string why)>;
using Step = std::function<void(Next)>;

// Each step's continuation holds the shared list and its own position, which keeps the list alive
// while a step waits for bus events. The first failure skips the remaining steps and goes straight
// to done.
void run_steps(std::shared_ptr<std::vector<Step>> steps, size_t i, std::function<void(bool, std::string)> done) {
    if (i == steps->size()) return done(true, {});
    (*steps)[i]([steps, i, done](bool ok, std::string why) {
        if (!ok) return done(false, std::move(why));
        run_steps(steps, i + 1, done);
    });
}

}  // namespace

// Builds the whole list of steps first, then starts it. The steps write through pointers into
// enum_, so it is cleared by assignment and stays in place while they run. done is called after a
// failure too; the caller has to look at enum_.ok.
void UsbHost::enumerate(std::function<void()> done) {
    enum_ = {};
    auto steps = std::make_shared<std::vector<Step>>();
    auto get = [this](SetupPacket s, const char* what, Bytes* into) {
        return [this, s, what, into](Next next) {
            control(s, {}, [what, into, next](Transfer t) {
                if (!t.ok()) return next(false, std::string(what) + (t.reply == UsbReply::Stall ? " stalled" : " timed out"));
                if (into) *into = std::move(t.data);
                next(true, {});
            });
        };
    };
    steps->push_back([this](Next next) { bus_reset([next] { next(true, {}); }); });
    steps->push_back(get(get_descriptor(1, 0, 0, 64), "GET_DESCRIPTOR(device)", &enum_.device));
    steps->push_back([this](Next next) {
        control({0x00, 5, kAddress, 0, 0}, {}, [this, next](Transfer t) {
            if (!t.ok()) return next(false, "SET_ADDRESS failed");
            // The request and its status stage still run at address 0, so the host switches only
            // after they succeed. The 2 ms give the device time to take up the new address.
            address_ = kAddress;
            sched_.at(sched_.now() + ms(2), [next] { next(true, {}); });
        });
    });
    steps->push_back(get(get_descriptor(1, 0, 0, 18), "GET_DESCRIPTOR(device)", &enum_.device));
    steps->push_back(get(get_descriptor(2, 0, 0, 9), "GET_DESCRIPTOR(configuration)", &enum_.config));
    steps->push_back([this, get](Next next) {
        // Bytes 2 and 3 of the nine-byte header give the length of the whole configuration: 0x20
        // 0x00 asks for 32 bytes. The request is built inside the step because the length is
        // unknown until the header has arrived.
        const uint16_t total = enum_.config.size() >= 4 ? static_cast<uint16_t>(enum_.config[2] | enum_.config[3] << 8) : 9;
        get(get_descriptor(2, 0, 0, total), "GET_DESCRIPTOR(configuration)", &enum_.config)(next);
    });
    // The language list is thrown away, but a failure here ends the enumeration, unlike one on
    // strings 1 to 3.
    steps->push_back(get(get_descriptor(3, 0, 0, 255), "GET_DESCRIPTOR(string 0)", nullptr));
    for (uint8_t i = 1; i <= 3; ++i)
        steps->push_back([this, i](Next next) {
            control(get_descriptor(3, i, 0x0409, 255), {}, [this, next](Transfer t) {
                // A failed read still adds an empty entry, so the summary line can rely on three
                // strings after success.
                enum_.strings.push_back(t.ok() ? utf16_text(t.data) : std::string());
                next(true, {});
            });
        });
    steps->push_back(get({0x00, 9, 1, 0, 0}, "SET_CONFIGURATION", nullptr));
    steps->push_back([this](Next next) {
        control({0xA1, 0xFE, 0, 0, 1}, {}, [this, next](Transfer t) {
            // A device with a single unit may stall this request, so a failure is kept as -1 and
            // does not stop the enumeration.
            enum_.max_lun = t.ok() && t.data.size() == 1 ? t.data[0] : -1;
            next(true, {});
        });
    });
    run_steps(steps, 0, [this, done](bool ok, std::string why) {
        enum_.ok = ok;
        enum_.error = why;
        char line[160];
        // Twelve bytes are needed to reach the vendor id at 8..9 and the product id at 10..11.
        if (ok && enum_.device.size() >= 12)
            std::snprintf(line, sizeof line, "enumerated %04x:%04x \"%s\" \"%s\" serial \"%s\", max LUN %d",
                          enum_.device[8] | enum_.device[9] << 8, enum_.device[10] | enum_.device[11] << 8,
                          enum_.strings[0].c_str(), enum_.strings[1].c_str(), enum_.strings[2].c_str(), enum_.max_lun);
        else std::snprintf(line, sizeof line, "enumeration failed: %s", why.c_str());
        note(line);
        done();
    });
}

}  // namespace sim

// A real computer on the USB port: a usbredir client (QEMU's usb-redir
// device, handing it to a guest kernel) on a unix socket. This side owns the
// device ("usb-host" role): it announces the device once the firmware's
// pull-up is on, and turns the client's whole transfers into transactions on
// the simulated controller, one transfer at a time, through a UsbHost.
// While a client is connected, virtual time follows the wall clock.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sim/peers/usb_host.h"

struct usbredirparser;

namespace sim {

class UsbRedir {
  public:
    UsbRedir(Scheduler& s, UsbHost& h);
    ~UsbRedir();
    UsbRedir(const UsbRedir&) = delete;

    // Listens on `path` (a stale socket there is replaced); an error message
    // when that is impossible.
    std::optional<std::string> listen(const std::string& path);
    bool connected() const { return client_ >= 0; }
    // Announces the device's disconnection and closes everything.
    void close();
    std::function<void(const std::string&)> note;

    // Parser callbacks (public for the C trampolines).
    void on_control(uint64_t id, const void* header, uint8_t* data, int len);
    void on_bulk(uint64_t id, const void* header, uint8_t* data, int len);
    void on_set_configuration(uint64_t id, uint8_t config);
    void on_get_configuration(uint64_t id);
    void on_set_alt(uint64_t id, uint8_t iface, uint8_t alt);
    void on_get_alt(uint64_t id, uint8_t iface);
    void on_reset();
    void on_hello();
    void on_cancel(uint64_t id);
    void discard(uint8_t* data);
    int read_bytes(uint8_t* data, int count);
    int write_bytes(uint8_t* data, int count);

  private:
    using Job = std::function<void(std::function<void()> done)>;
    // A transfer from the client: what runs it, and the reply that says it
    // was cancelled before it ran.
    struct Pending {
        uint64_t id;
        Job job;
        std::function<void()> cancel;
    };
    void tick();
    void accept_client();
    void drop_client(const char* why);
    void service(std::chrono::steady_clock::time_point until);
    void device_ready();
    void announce();
    void submit(Pending p);
    void send_control(uint64_t id, uint8_t status, const void* header, const Bytes& data);
    void send_bulk(uint64_t id, uint8_t status, const void* header, const Bytes& data, uint32_t length);
    void run_next();
    bool cancelled(uint64_t id);
    Scheduler& sched_;
    UsbHost& host_;
    int listen_fd_ = -1, client_ = -1;
    std::string path_;
    usbredirparser* parser_ = nullptr;
    bool announced_ = false, running_ = false, hello_ = false;
    Bytes device_, config_;
    std::deque<Pending> jobs_;
    std::deque<uint64_t> cancelled_;
    uint64_t current_ = 0;
    // Virtual time `virtual_base_` is wall time `wall_base_`.
    std::chrono::steady_clock::time_point wall_base_;
    Time virtual_base_ = 0;
    Scheduler::Handle tick_;
};

}  // namespace sim

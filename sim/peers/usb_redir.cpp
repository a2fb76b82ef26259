/*
 * Offers the emulated device to a usbredir client on a Unix socket, in place of the host's own
 * enumeration. A tick per virtual millisecond either looks for a client or serves the connected
 * one until the wall clock catches up. Incoming bytes pass through the parser to the callbacks and
 * on to the on_... methods; outgoing messages queue in the parser until service() writes them. The
 * device is announced only when it is present and the client's hello has come, in either order.
 * Losing a client leaves the listening socket open for the next.
 */
#include "sim/peers/usb_redir.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <usbredirparser.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Time kTick = ms(1);
constexpr Time kRedirNakLimit = ms(30000);  // the guest's own timeouts are longer

// The parser's callbacks are plain C functions without captures, so the object reaches them
// through priv.
UsbRedir* self(void* priv) { return static_cast<UsbRedir*>(priv); }

// Every callback must be set: the parser calls whatever message arrives.
void install_callbacks(usbredirparser* p) {
    p->log_func = [](void*, int, const char*) {};
    p->read_func = [](void* v, uint8_t* d, int n) { return self(v)->read_bytes(d, n); };
    p->write_func = [](void* v, uint8_t* d, int n) { return self(v)->write_bytes(d, n); };
    p->hello_func = [](void* v, usb_redir_hello_header*) { self(v)->on_hello(); };
    p->device_connect_func = [](void*, usb_redir_device_connect_header*) {};
    p->device_disconnect_func = [](void*) {};
    p->reset_func = [](void* v) { self(v)->on_reset(); };
    p->interface_info_func = [](void*, usb_redir_interface_info_header*) {};
    p->ep_info_func = [](void*, usb_redir_ep_info_header*) {};
    p->set_configuration_func = [](void* v, uint64_t id, usb_redir_set_configuration_header* h) {
        self(v)->on_set_configuration(id, h->configuration);
    };
    p->get_configuration_func = [](void* v, uint64_t id) { self(v)->on_get_configuration(id); };
    p->configuration_status_func = [](void*, uint64_t, usb_redir_configuration_status_header*) {};
    p->set_alt_setting_func = [](void* v, uint64_t id, usb_redir_set_alt_setting_header* h) {
        self(v)->on_set_alt(id, h->interface, h->alt);
    };
    p->get_alt_setting_func = [](void* v, uint64_t id, usb_redir_get_alt_setting_header* h) {
        self(v)->on_get_alt(id, h->interface);
    };
    p->alt_setting_status_func = [](void*, uint64_t, usb_redir_alt_setting_status_header*) {};
    p->start_iso_stream_func = [](void*, uint64_t, usb_redir_start_iso_stream_header*) {};
    p->stop_iso_stream_func = [](void*, uint64_t, usb_redir_stop_iso_stream_header*) {};
    p->iso_stream_status_func = [](void*, uint64_t, usb_redir_iso_stream_status_header*) {};
    p->start_interrupt_receiving_func = [](void*, uint64_t, usb_redir_start_interrupt_receiving_header*) {};
    p->stop_interrupt_receiving_func = [](void*, uint64_t, usb_redir_stop_interrupt_receiving_header*) {};
    p->interrupt_receiving_status_func = [](void*, uint64_t, usb_redir_interrupt_receiving_status_header*) {};
    p->alloc_bulk_streams_func = [](void*, uint64_t, usb_redir_alloc_bulk_streams_header*) {};
    p->free_bulk_streams_func = [](void*, uint64_t, usb_redir_free_bulk_streams_header*) {};
    p->bulk_streams_status_func = [](void*, uint64_t, usb_redir_bulk_streams_status_header*) {};
    p->cancel_data_packet_func = [](void* v, uint64_t id) { self(v)->on_cancel(id); };
    p->control_packet_func = [](void* v, uint64_t id, usb_redir_control_packet_header* h, uint8_t* d, int n) {
        self(v)->on_control(id, h, d, n);
    };
    p->bulk_packet_func = [](void* v, uint64_t id, usb_redir_bulk_packet_header* h, uint8_t* d, int n) {
        self(v)->on_bulk(id, h, d, n);
    };
    // The parser hands ownership of the data to the callback, so packet kinds that are not served
    // must still pass their buffer to discard().
    p->iso_packet_func = [](void* v, uint64_t, usb_redir_iso_packet_header*, uint8_t* d, int) { self(v)->discard(d); };
    p->interrupt_packet_func = [](void* v, uint64_t, usb_redir_interrupt_packet_header*, uint8_t* d, int) {
        self(v)->discard(d);
    };
    // Without these the parser takes no locks, so all calls into it must stay on one thread.
    p->alloc_lock_func = nullptr;  // single-threaded
    p->lock_func = nullptr;
    p->unlock_func = nullptr;
    p->free_lock_func = nullptr;
    p->filter_reject_func = [](void*) {};
    // The rules are ignored, but the callback owns the allocated array and has to free it.
    p->filter_filter_func = [](void*, usbredirfilter_rule* rules, int) { free(rules); };
    p->device_disconnect_ack_func = [](void*) {};
    p->start_bulk_receiving_func = [](void*, uint64_t, usb_redir_start_bulk_receiving_header*) {};
    p->stop_bulk_receiving_func = [](void*, uint64_t, usb_redir_stop_bulk_receiving_header*) {};
    p->bulk_receiving_status_func = [](void*, uint64_t, usb_redir_bulk_receiving_status_header*) {};
    p->buffered_bulk_packet_func = [](void* v, uint64_t, usb_redir_buffered_bulk_packet_header*, uint8_t* d, int) {
        self(v)->discard(d);
    };
}

}  // namespace

UsbRedir::UsbRedir(Scheduler& s, UsbHost& h) : sched_(s), host_(h) {
    host_.nak_limit = kRedirNakLimit;
    // Setting this hook is what makes the host skip its own enumeration when a device appears.
    host_.on_device = [this] { device_ready(); };
    host_.on_gone = [this] {
        // Emptied even with no client, so that a later hello does not announce a device that has
        // left. announced_ keeps a disconnect from being sent for a device the client was never
        // told about.
        device_.clear();
        if (parser_ && announced_) usbredirparser_send_device_disconnect(parser_);
        announced_ = false;
    };
}

UsbRedir::~UsbRedir() {
    close();
    // The hooks capture this object, so they must not stay in the host after it is gone.
    host_.on_device = host_.on_gone = nullptr;
}

// Returns an error text, or nothing on success. The first tick is scheduled only on success.
std::optional<std::string> UsbRedir::listen(const std::string& path) {
    struct stat st;
    // A socket file left from an earlier run would make bind fail, so it is removed; anything else
    // is left alone and reported. lstat looks at a symbolic link itself, so a link is refused and
    // not followed.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return "--usb-redir: " + path + " exists and is not a socket";
        ::unlink(path.c_str());
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path that fills the array exactly is refused too, since the zeroed address must keep one
    // byte as terminator.
    if (path.size() >= sizeof addr.sun_path) return "--usb-redir: the socket path is too long: " + path;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 1) != 0)
        return "--usb-redir: cannot listen on " + path + ": " + std::strerror(errno);
    // Stored only after success, so close() removes no file that this object did not create.
    path_ = path;
    tick_ = sched_.at(sched_.now(), [this] { tick(); });
    return std::nullopt;
}

// The disconnect message is queued and written before drop_client destroys the parser that holds
// it. Handles and path are reset along the way, so the destructor's call after an explicit close
// finds nothing left to do.
void UsbRedir::close() {
    if (parser_) {
        if (announced_) usbredirparser_send_device_disconnect(parser_);
        usbredirparser_do_write(parser_);
    }
    drop_client(nullptr);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    listen_fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    sched_.cancel(tick_);
}

// Every millisecond of virtual time: wait for the wall clock while a client
// is connected, serving its messages meanwhile; else only look for one.
void UsbRedir::tick() {
    // Re-armed first, so the early return below does not end the chain of ticks.
    tick_ = sched_.at(sched_.now() + kTick, [this] { tick(); });
    if (!connected()) return accept_client();
    // Maps virtual time to wall time from the moment of connection: 20 ms of virtual time later,
    // it waits until 20 ms of wall time have passed. If the emulation lags, the target is in the
    // past and service() does not wait.
    service(wall_base_ + std::chrono::nanoseconds(sched_.now() - virtual_base_));
}

void UsbRedir::accept_client() {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    client_ = fd;
    // Both clocks are sampled together, so virtual time that ran before the client came is not
    // waited for.
    wall_base_ = Clock::now();
    virtual_base_ = sched_.now();
    parser_ = usbredirparser_create();
    // priv and the callbacks have to be in place before init, because the parser may call back
    // from then on.
    parser_->priv = this;
    install_callbacks(parser_);
    uint32_t caps[USB_REDIR_CAPS_SIZE] = {};
    usbredirparser_caps_set_cap(caps, usb_redir_cap_connect_device_version);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_ep_info_max_packet_size);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_64bits_ids);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_32bits_bulk_length);
    // The flag marks this side as the one that has the device. Init also queues our hello, which
    // leaves with the first write in service().
    usbredirparser_init(parser_, "tazu-emu", caps, USB_REDIR_CAPS_SIZE, usbredirparser_fl_usb_host);
    if (note) note("usbredir client connected");
}

// Messages to the client follow its hello: their headers depend on the
// capabilities both sides have.
void UsbRedir::on_hello() {
    hello_ = true;
    if (!device_.empty()) announce();
}

// Clears everything that belongs to one client but keeps device_, so the next client is told of
// the device after its hello. It destroys the parser, so a caller must not use parser_ afterwards.
// A null reason, as from close(), leaves no note.
void UsbRedir::drop_client(const char* why) {
    if (parser_) usbredirparser_destroy(parser_);
    parser_ = nullptr;
    if (client_ >= 0) ::close(client_);
    client_ = -1;
    announced_ = hello_ = false;
    jobs_.clear();
    if (why && note) note(std::string("usbredir client gone: ") + why);
}

// Writes before each wait, because reading a message can queue replies that should not sit until
// the next tick. The loop ends when poll times out or fails, or when the client is dropped.
void UsbRedir::service(Clock::time_point until) {
    for (;;) {
        if (usbredirparser_has_data_to_write(parser_) && usbredirparser_do_write(parser_) < 0)
            return drop_client("write error");
        // Rounded down to whole milliseconds, as poll takes no less: with 2.7 ms left it waits 2
        // and the sleep below covers the rest. With nothing left poll returns at once, but
        // messages already waiting are still read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{client_, POLLIN, 0};
        if (::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0) <= 0) break;
        if (usbredirparser_do_read(parser_) == usbredirparser_read_io_error) return drop_client("closed");
    }
    std::this_thread::sleep_until(until);  // the sub-millisecond rest
    // Bytes the socket would not take earlier get another try before virtual time moves on.
    if (parser_ && usbredirparser_has_data_to_write(parser_) && usbredirparser_do_write(parser_) < 0)
        drop_client("write error");
}

// The parser takes 0 as nothing to read for now and a negative value as an error. recv returns 0
// when the peer has closed, so that case must become -1 or the loss would go unnoticed.
int UsbRedir::read_bytes(uint8_t* data, int count) {
    const ssize_t n = ::recv(client_, data, static_cast<size_t>(count), 0);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return -1;  // closed or broken
}

int UsbRedir::write_bytes(uint8_t* data, int count) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // could end the process.
    const ssize_t n = ::send(client_, data, static_cast<size_t>(count), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    // A full socket buffer counts as 0 bytes written, so the parser keeps the data for a later
    // call.
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

}  // namespace sim

// The device side of usbredir: announcing the device from its own
// descriptors, and the client's requests as transfers on the controller.
// QEMU answers SET_ADDRESS itself, so the device stays at address 0; the
// configuration and interface requests come as messages of their own and
// are rebuilt as control transfers for the firmware.
#include <usbredirparser.h>

#include <algorithm>
#include <cstring>

#include "sim/peers/usb_redir.h"
#include "sim/peers/usb_storage.h"

namespace sim {
namespace {

// Any reply other than Ack or Stall reaches the client as a timeout, including a value added to
// UsbReply later without a case of its own here.
uint8_t redir_status(UsbReply r) {
    switch (r) {
    case UsbReply::Ack: return usb_redir_success;
    case UsbReply::Stall: return usb_redir_stall;
    default: return usb_redir_timeout;
    }
}

// A standard device-to-host GET_DESCRIPTOR. The type sits in the high byte of wValue and index 0
// in the low one, so type 2 becomes 0x0200.
SetupPacket get_descriptor(uint8_t type, uint16_t length) { return {0x80, 6, static_cast<uint16_t>(type << 8), 0, length}; }

// The --usb-log line of a bulk transfer the client asked for.
std::string bulk_line(bool in, int ep, const Transfer& t) {
    // The prefix supplies the direction nibble and `ep` the number alone: endpoint 1 IN reads as
    // "0x81".
    if (t.reply == UsbReply::Stall) return std::string("stall on endpoint ") + (in ? "0x8" : "0x0") + std::to_string(ep);
    // Command and status wrappers share the bulk endpoints with plain data, so the bytes are
    // tested for a wrapper before falling back to a size.
    if (auto wrapper = MassStorageHost::describe(t.data)) return *wrapper;
    return std::string(in ? "data in " : "data out ") + std::to_string(t.data.size()) + " bytes";
}

}  // namespace

// Packet data comes from the parser's own allocator and has to go back through it. Handlers copy
// what they need before calling this; null stands for a request without a payload.
void UsbRedir::discard(uint8_t* data) {
    if (data) usbredirparser_free_packet_data(parser_, data);
}

// Each request starts in the callback of the one before, so the reset comes first and the
// configuration's 9-byte header is read before the whole of it.
void UsbRedir::device_ready() {
    host_.bus_reset([this] {
        host_.control(get_descriptor(1, 18), {}, [this](Transfer d) {
            host_.control(get_descriptor(2, 9), {}, [this, d](Transfer c9) {
                // wTotalLength is little-endian in bytes 2 and 3: 0x20 0x00 means 32 bytes. A
                // header too short to hold it gives 0.
                const uint16_t total = c9.data.size() >= 4 ? static_cast<uint16_t>(c9.data[2] | c9.data[3] << 8) : 0;
                host_.control(get_descriptor(2, total), {}, [this, d](Transfer c) {
                    // The 18-byte minimum is what lets announce() index the device descriptor up
                    // to byte 13 without checks of its own.
                    if (!d.ok() || d.data.size() < 18 || !c.ok()) {
                        if (note) note("the device did not give its descriptors");
                        return;
                    }
                    device_ = d.data;
                    config_ = c.data;
                    // Without a client that has said hello, the descriptors simply stay stored in
                    // device_ and config_.
                    if (connected() && hello_) announce();
                });
            });
        });
    });
}

void UsbRedir::announce() {
    usb_redir_interface_info_header ifaces{};
    usb_redir_ep_info_header eps{};
    // Unused endpoint slots must be marked invalid explicitly, because the zero left by
    // initialisation is the value for a control endpoint.
    std::fill(std::begin(eps.type), std::end(eps.type), static_cast<uint8_t>(usb_redir_type_invalid));
    // Slots 0 to 15 are OUT endpoints and 16 to 31 are IN, so endpoint 0 fills two of them. Byte 7
    // of the device descriptor is its packet size.
    eps.type[0] = eps.type[16] = usb_redir_type_control;
    eps.max_packet_size[0] = eps.max_packet_size[16] = device_[7];
    uint8_t iface = 0;
    // Steps from descriptor to descriptor by the length in the first byte. A length below 2 ends
    // the walk; a zero would otherwise keep it on the same spot forever.
    for (size_t at = 0; at + 2 <= config_.size() && config_[at] >= 2; at += config_[at]) {
        const uint8_t* d = &config_[at];
        // Only alternate setting 0 is listed, so an interface with several settings appears once.
        // The limit of 32 is the size of the arrays in the message.
        if (d[1] == 4 && at + 9 <= config_.size() && d[3] == 0 && ifaces.interface_count < 32) {
            const uint32_t i = ifaces.interface_count++;
            // Endpoint descriptors do not name their interface, so the latest one is remembered
            // for those that follow.
            iface = d[2];
            ifaces.interface[i] = d[2];
            ifaces.interface_class[i] = d[5];
            ifaces.interface_subclass[i] = d[6];
            ifaces.interface_protocol[i] = d[7];
        } else if (d[1] == 5 && at + 7 <= config_.size()) {
            // Moves the direction bit from 0x80 to 0x10 to get the slot: address 0x81 gives 17,
            // address 0x02 gives 2.
            const int idx = ((d[2] & 0x80) >> 3) | (d[2] & 0x0f);
            eps.type[idx] = d[3] & 3;
            eps.interval[idx] = d[6];
            eps.interface[idx] = iface;
            eps.max_packet_size[idx] = static_cast<uint16_t>(d[4] | d[5] << 8);
        }
    }
    usb_redir_device_connect_header dev{};
    dev.speed = usb_redir_speed_full;
    dev.device_class = device_[4];
    dev.device_subclass = device_[5];
    dev.device_protocol = device_[6];
    dev.vendor_id = static_cast<uint16_t>(device_[8] | device_[9] << 8);
    dev.product_id = static_cast<uint16_t>(device_[10] | device_[11] << 8);
    dev.device_version_bcd = static_cast<uint16_t>(device_[12] | device_[13] << 8);
    // The client needs the interfaces and endpoints before the connect message, which makes it
    // create the device, so that one goes last.
    usbredirparser_send_interface_info(parser_, &ifaces);
    usbredirparser_send_ep_info(parser_, &eps);
    usbredirparser_send_device_connect(parser_, &dev);
    announced_ = true;
    if (note) note("device announced to the usbredir client");
}

// Transfers run one at a time, in the order the client sent them.
void UsbRedir::submit(Pending p) {
    // While a transfer is running, run_next() returns at once and the new entry just waits in the
    // queue.
    jobs_.push_back(std::move(p));
    run_next();
}

void UsbRedir::run_next() {
    if (running_ || jobs_.empty()) return;
    // The flag is set and the entry taken off the queue before the job is called, since a job may
    // submit more or finish within the call. `p` dies when this function returns, so jobs copy
    // into their callbacks whatever is used later.
    running_ = true;
    Pending p = std::move(jobs_.front());
    jobs_.pop_front();
    current_ = p.id;
    p.job([this] {
        running_ = false;
        current_ = 0;
        // Going through the scheduler, at the same virtual time, lets the finished callback unwind
        // first and keeps a long queue from nesting calls.
        sched_.at(sched_.now(), [this] { run_next(); });
    });
}

// Finding the mark also removes it, so one cancellation changes one reply.
bool UsbRedir::cancelled(uint64_t id) {
    const auto it = std::find(cancelled_.begin(), cancelled_.end(), id);
    if (it == cancelled_.end()) return false;
    cancelled_.erase(it);
    return true;
}

void UsbRedir::on_cancel(uint64_t id) {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->id != id) continue;
        // The reply is moved out first because erasing the entry destroys it. A transfer still in
        // the queue is answered here and does not reach the device.
        auto cancel = std::move(it->cancel);
        jobs_.erase(it);
        return cancel();
    }
    // Other ids leave no mark, which could otherwise hit a later reply with the same id.
    if (id == current_) cancelled_.push_back(id);  // the reply says so when it comes
}

void UsbRedir::send_control(uint64_t id, uint8_t status, const void* header, const Bytes& data) {
    // A transfer can end after the parser is gone; its reply is then dropped.
    if (!parser_) return;
    usb_redir_control_packet_header h;
    // The reply starts as a copy of the request's header, so the client gets its endpoint and
    // request fields back unchanged.
    std::memcpy(&h, header, sizeof h);
    h.status = cancelled(id) ? static_cast<uint8_t>(usb_redir_cancelled) : status;
    const bool in = h.endpoint & 0x80;
    // An IN reply states the bytes that really came; an OUT reply keeps the requested length and
    // carries no data.
    if (in) h.length = static_cast<uint16_t>(data.size());
    usbredirparser_send_control_packet(parser_, id, &h, in ? const_cast<uint8_t*>(data.data()) : nullptr,
                                       in ? static_cast<int>(data.size()) : 0);
}

void UsbRedir::on_control(uint64_t id, const void* header, uint8_t* data, int len) {
    usb_redir_control_packet_header h;
    std::memcpy(&h, header, sizeof h);
    Bytes out;
    // The payload is copied because the packet is freed right after, while the job may wait behind
    // other transfers.
    if (!(h.endpoint & 0x80) && data && len > 0) out.assign(data, data + len);
    discard(data);
    const SetupPacket s{h.requesttype, h.request, h.value, h.index, h.length};
    submit({id,
            [this, id, h, s, out](std::function<void()> done) {
                host_.control(s, out, [this, id, h, done](Transfer t) {
                    send_control(id, redir_status(t.reply), &h, t.data);
                    done();
                });
            },
            [this, id, h] { send_control(id, usb_redir_cancelled, &h, {}); }});
}

void UsbRedir::send_bulk(uint64_t id, uint8_t status, const void* header, const Bytes& data, uint32_t length) {
    if (!parser_) return;
    usb_redir_bulk_packet_header h;
    std::memcpy(&h, header, sizeof h);
    h.status = cancelled(id) ? static_cast<uint8_t>(usb_redir_cancelled) : status;
    // The length is split over two 16-bit fields, and on_bulk() joins them again: 70000 is sent as
    // 4464 with a high part of 1.
    h.length = static_cast<uint16_t>(length);
    h.length_high = static_cast<uint16_t>(length >> 16);
    usbredirparser_send_bulk_packet(parser_, id, &h, const_cast<uint8_t*>(data.data()), static_cast<int>(data.size()));
}

void UsbRedir::on_bulk(uint64_t id, const void* header, uint8_t* data, int len) {
    usb_redir_bulk_packet_header h;
    std::memcpy(&h, header, sizeof h);
    const uint32_t length = h.length | static_cast<uint32_t>(h.length_high) << 16;
    const int ep = h.endpoint & 0x0f;
    Bytes out;
    if (!(h.endpoint & 0x80) && data && len > 0) out.assign(data, data + len);
    discard(data);
    Job job;
    if (h.endpoint & 0x80) {
        job = [this, id, h, ep, length](std::function<void()> done) {
            host_.bulk_in(ep, length, [this, id, h, ep, done](Transfer t) {
                host_.note(bulk_line(true, ep, t));
                // The received size is reported, not the requested one, so a short read is visible
                // to the client.
                send_bulk(id, redir_status(t.reply), &h, t.data, static_cast<uint32_t>(t.data.size()));
                done();
            });
        };
    } else {
        job = [this, id, h, ep, out](std::function<void()> done) {
            host_.bulk_out(ep, out, [this, id, h, ep, done](Transfer t) {
                host_.note(bulk_line(false, ep, t));
                // An OUT reply has no payload, only the count of bytes the transfer reports.
                send_bulk(id, redir_status(t.reply), &h, {}, static_cast<uint32_t>(t.data.size()));
                done();
            });
        };
    }
    submit({id, std::move(job), [this, id, h] { send_bulk(id, usb_redir_cancelled, &h, {}, 0); }});
}

void UsbRedir::on_set_configuration(uint64_t id, uint8_t config) {
    // Shared by the normal and the cancelled path. The parser is checked when the reply goes out,
    // which may be long after the request arrived.
    auto reply = [this, id, config](uint8_t status) {
        usb_redir_configuration_status_header st{status, config};
        if (parser_) usbredirparser_send_configuration_status(parser_, id, &st);
    };
    submit({id,
            [this, config, reply](std::function<void()> done) {
                // SET_CONFIGURATION, with the configuration value in wValue and no data stage.
                host_.control({0x00, 9, config, 0, 0}, {}, [reply, done](Transfer t) {
                    reply(redir_status(t.reply));
                    done();
                });
            },
            [reply] { reply(usb_redir_cancelled); }});
}

void UsbRedir::on_get_configuration(uint64_t id) {
    auto reply = [this, id](uint8_t status, uint8_t config) {
        usb_redir_configuration_status_header st{status, config};
        if (parser_) usbredirparser_send_configuration_status(parser_, id, &st);
    };
    submit({id,
            [this, reply](std::function<void()> done) {
                // GET_CONFIGURATION returns one byte. If none came, 0 is reported, the USB value
                // for an unconfigured device.
                host_.control({0x80, 8, 0, 0, 1}, {}, [reply, done](Transfer t) {
                    reply(redir_status(t.reply), t.data.empty() ? 0 : t.data[0]);
                    done();
                });
            },
            [reply] { reply(usb_redir_cancelled, 0); }});
}

void UsbRedir::on_set_alt(uint64_t id, uint8_t iface, uint8_t alt) {
    auto reply = [this, id, iface, alt](uint8_t status) {
        usb_redir_alt_setting_status_header st{status, iface, alt};
        if (parser_) usbredirparser_send_alt_setting_status(parser_, id, &st);
    };
    submit({id,
            [this, iface, alt, reply](std::function<void()> done) {
                // SET_INTERFACE addresses an interface: the alternate setting goes in wValue and
                // the interface number in wIndex.
                host_.control({0x01, 11, alt, iface, 0}, {}, [reply, done](Transfer t) {
                    reply(redir_status(t.reply));
                    done();
                });
            },
            [reply] { reply(usb_redir_cancelled); }});
}

void UsbRedir::on_get_alt(uint64_t id, uint8_t iface) {
    auto reply = [this, id, iface](uint8_t status, uint8_t alt) {
        usb_redir_alt_setting_status_header st{status, iface, alt};
        if (parser_) usbredirparser_send_alt_setting_status(parser_, id, &st);
    };
    submit({id,
            [this, iface, reply](std::function<void()> done) {
                // GET_INTERFACE, answered with one byte; an empty answer is reported as setting 0.
                host_.control({0x81, 10, 0, iface, 1}, {}, [reply, done](Transfer t) {
                    reply(redir_status(t.reply), t.data.empty() ? 0 : t.data[0]);
                    done();
                });
            },
            [reply] { reply(usb_redir_cancelled, 0); }});
}

void UsbRedir::on_reset() {
    // Queued like a transfer, so requests sent earlier finish before the bus is reset. It sends no
    // reply, hence the id 0 and the empty cancel.
    submit({0, [this](std::function<void()> done) { host_.bus_reset(done); }, [] {}});
}

}  // namespace sim

// A Value Change Dump read back as a logic analyser would: the changes of
// each wire by name, and decoders for the UART characters on one wire and
// the SPI bytes under one chip select.
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

// What a temporary file holds, read from its start.
inline std::string read_all(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

class VcdTrace {
  public:
    struct Change {
        long long t;
        bool level;
    };
    // Reads `text`; `ok()` is false when a timestamp went backwards.
    explicit VcdTrace(const std::string& text) {
        std::istringstream in(text);
        std::map<std::string, std::string> names;  // code -> wire
        long long t = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("$var ", 0) == 0) {
                std::istringstream v(line);
                std::string var, kind, width, code, name;
                v >> var >> kind >> width >> code >> name;
                names[code] = name;
            } else if (line.rfind('#', 0) == 0) {
                const long long next = std::stoll(line.substr(1));
                ok_ = ok_ && next >= t;
                t = next;
            } else if (!line.empty() && (line[0] == '0' || line[0] == '1') && names.count(line.substr(1))) {
                wires_[names[line.substr(1)]].push_back({t, line[0] == '1'});
            }
        }
    }
    bool ok() const { return ok_; }
    const std::vector<Change>& changes(const std::string& wire) const {
        static const std::vector<Change> none;
        const auto it = wires_.find(wire);
        return it == wires_.end() ? none : it->second;
    }
    // The level of `wire` at `t`, once every change stamped `t` is made.
    bool level(const std::string& wire, long long t) const {
        const std::vector<Change>& c = changes(wire);
        const auto after = std::upper_bound(c.begin(), c.end(), t, [](long long x, const Change& y) { return x < y.t; });
        return after != c.begin() && std::prev(after)->level;
    }

    // A character read off a line idling high, least significant bit first.
    struct Character {
        long long start;
        unsigned data;  // the data bits
        bool parity_ok, stop_ok;
    };
    // The characters that start from `from` on, each bit sampled in its
    // middle; `parity` is 'N', 'E' or 'O'.
    std::vector<Character> uart(const std::string& wire, long long from, long long bit_ns, int data_bits,
                                char parity, int stop_bits) const {
        std::vector<Character> out;
        const int bits = data_bits + (parity == 'N' ? 0 : 1);
        long long busy_until = from;
        bool was_high = false;
        for (const Change& c : changes(wire)) {
            const bool fall = was_high && !c.level;
            was_high = c.level;
            if (!fall || c.t < busy_until) continue;
            Character ch{c.t, 0, true, true};
            const auto sample = [&](int bit) { return level(wire, c.t + bit * bit_ns + bit_ns / 2); };
            int ones = 0;
            for (int b = 0; b < bits; ++b) {
                const bool v = sample(1 + b);
                ones += v;
                if (b < data_bits) ch.data |= static_cast<unsigned>(v) << b;
            }
            if (parity != 'N') ch.parity_ok = (ones % 2 == 0) == (parity == 'E');
            for (int s = 0; s < stop_bits; ++s) ch.stop_ok = ch.stop_ok && sample(1 + bits + s);
            out.push_back(ch);
            busy_until = c.t + (1 + bits + stop_bits) * bit_ns - bit_ns / 2;
        }
        return out;
    }

    // The bytes of each select cycle of `cs` (active low), taken on the
    // rising clock edges, most significant bit first: {mosi, miso} pairs.
    using Transfer = std::vector<std::pair<uint8_t, uint8_t>>;
    std::vector<Transfer> spi(const std::string& clk, const std::string& mosi, const std::string& miso,
                              const std::string& cs) const {
        std::vector<long long> rises;
        for (const Change& c : changes(clk))
            if (c.level) rises.push_back(c.t);
        std::vector<Transfer> out;
        const std::vector<Change>& sel = changes(cs);
        for (size_t i = 1; i < sel.size(); ++i) {
            if (sel[i].level || !sel[i - 1].level) continue;  // a select goes from high to low
            const long long until = i + 1 < sel.size() ? sel[i + 1].t : LLONG_MAX;
            Transfer bytes;
            unsigned o = 0, m = 0, n = 0;
            for (auto r = std::upper_bound(rises.begin(), rises.end(), sel[i].t); r != rises.end() && *r <= until;
                 ++r) {
                o = o << 1 | level(mosi, *r);
                m = m << 1 | level(miso, *r);
                if (++n % 8 == 0) bytes.push_back({static_cast<uint8_t>(o), static_cast<uint8_t>(m)});
            }
            out.push_back(bytes);
        }
        return out;
    }

  private:
    std::map<std::string, std::vector<Change>> wires_;
    bool ok_ = true;
};

}  // namespace qvtest

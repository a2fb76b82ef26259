/*
 * Holds the one list of extensions and answers name lookups by walking it front to back, so the
 * first match registered wins. The lookups return pointers into the stored entries, or null when
 * no extension has the name.
 */
#include "extension.h"

#include <cstring>

namespace emu {
namespace {
// Built on first call, so registrars in other files can run before this file's statics.
std::vector<Extension>& registry() {
    static std::vector<Extension> r;  // filled by static registrars, in link order
    return r;
}
}  // namespace

bool add_extension(Extension e) {
    registry().push_back(std::move(e));
    return true;
}

const std::vector<Extension>& extensions() { return registry(); }

const ActionImpl* find_action(const std::string& lower_name) {
    for (const Extension& e : registry())
        for (const ActionImpl& a : e.actions)
            if (lower_name == a.name) return &a;
    return nullptr;
}

const OptionImpl* find_option(const std::string& name) {
    for (const Extension& e : registry())
        for (const OptionImpl& o : e.options)
            if (name == o.name) return &o;
    return nullptr;
}

bool feeds_output(const std::string& name) {
    for (const Extension& e : registry())
        for (const char* o : e.outputs)
            if (name == o) return true;
    return false;
}

}  // namespace emu

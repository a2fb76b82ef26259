/*
 * Loads a firmware ELF file whole into memory, checks its header, then copies out the loadable
 * segments and the named symbols. Segments are required, so a bad one ends the load with a
 * message, while a damaged or absent symbol table is passed over. Offsets taken from the file are
 * checked against its size before use. Function lookup works afterwards on the symbol map alone,
 * trying the plain name first and then C++ mangled forms.
 */
#include "sim/arm/elf_image.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace sim::arm {
namespace {

// Copies a structure out with memcpy, since its offset in the file need not be aligned. Returns
// false, leaving `out` alone, if it does not fit.
template <typename T>
bool read_at(const std::vector<uint8_t>& file, uint64_t offset, T& out) {
    // The first test keeps the subtraction from wrapping. In a 100-byte file at offset 90, 10
    // bytes remain, too few for the 52-byte ELF header.
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

bool in_file(const std::vector<uint8_t>& file, uint64_t offset, uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
}

std::optional<std::string> read_segments(const std::vector<uint8_t>& file, const Elf32_Ehdr& eh, ElfImage& out) {
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf32_Phdr ph;
        // The index is widened to 64 bits so that a large offset plus the product cannot wrap past
        // the bounds check. The step is the file's own entry size.
        if (!read_at(file, eh.e_phoff + uint64_t{i} * eh.e_phentsize, ph)) return "a program header is cut short";
        // A segment with no bytes in the file, such as one of zeroed variables only, has nothing
        // to put in flash.
        if (ph.p_type != PT_LOAD || ph.p_filesz == 0) continue;
        if (!in_file(file, ph.p_offset, ph.p_filesz)) return "a segment lies outside the file";
        const uint8_t* at = file.data() + ph.p_offset;
        // The physical address is used because initialised data is stored in flash but runs at a
        // RAM address.
        out.segments.push_back({ph.p_paddr, std::vector<uint8_t>(at, at + ph.p_filesz)});
    }
    if (out.segments.empty()) return "it has nothing to load";
    return std::nullopt;
}

void read_symbols(const std::vector<uint8_t>& file, const Elf32_Ehdr& eh, ElfImage& out) {
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf32_Shdr sh, strtab;
        if (!read_at(file, eh.e_shoff + uint64_t{i} * eh.e_shentsize, sh) || sh.sh_type != SHT_SYMTAB) continue;
        // A symbol table's link field is the section index of its string table.
        if (!read_at(file, eh.e_shoff + uint64_t{sh.sh_link} * eh.e_shentsize, strtab)) continue;
        if (!in_file(file, sh.sh_offset, sh.sh_size) || !in_file(file, strtab.sh_offset, strtab.sh_size)) continue;
        for (uint64_t off = 0; off + sizeof(Elf32_Sym) <= sh.sh_size; off += sizeof(Elf32_Sym)) {
            Elf32_Sym sym;
            // The result needs no check: the table was found to lie in the file, and the loop
            // stops before a partial last entry.
            read_at(file, sh.sh_offset + off, sym);
            if (sym.st_name == 0 || sym.st_name >= strtab.sh_size) continue;
            const char* name = reinterpret_cast<const char*>(file.data() + strtab.sh_offset + sym.st_name);
            // Bounds the name by the end of the string table, in case its terminator is absent.
            const size_t room = strtab.sh_size - sym.st_name;
            // For a repeated name, emplace keeps the first value met.
            out.symbols.emplace(std::string(name, strnlen(name, room)), sym.st_value);
        }
    }
}

}  // namespace

std::optional<uint32_t> ElfImage::function(const std::string& name) const {
    // Bit 0 of a function symbol marks Thumb code; it is cleared to give the instruction's
    // address.
    if (auto a = symbol(name)) return *a & ~1u;
    const std::string length = std::to_string(name.size());
    // Global, then in a file's anonymous namespace.
    for (const std::string& mangled : {"_Z" + length + name, "_ZN12_GLOBAL__N_1" + length + name + "E"}) {
        // Names that start with the prefix sort at or just after it, so one lookup finds a match
        // whatever the parameters. "foo" becomes "_Z3foo" and matches "_Z3foov", while the length
        // digit keeps out "_Z6foobar". Among overloads the first in sort order is taken.
        const auto it = symbols.lower_bound(mangled);
        if (it != symbols.end() && it->first.compare(0, mangled.size(), mangled) == 0) return it->second & ~1u;
    }
    return std::nullopt;
}

std::optional<std::string> read_elf(const std::string& path, ElfImage& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read '" + path + "'";
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Elf32_Ehdr eh;
    const bool elf = read_at(file, 0, eh) && !std::memcmp(eh.e_ident, ELFMAG, SELFMAG);
    if (!elf || eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_machine != EM_ARM)
        return "'" + path + "' is not a 32-bit little-endian ARM ELF file";
    // A failed header check leaves the caller's image untouched; a failure after this point can
    // leave some segments in it.
    out = ElfImage{};
    if (auto e = read_segments(file, eh, out)) return "'" + path + "': " + *e;
    read_symbols(file, eh, out);
    return std::nullopt;
}

}  // namespace sim::arm

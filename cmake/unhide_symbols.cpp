// Build tool: makes every hidden global symbol of a relocatable ELF object
// default-visible, in place. The test variant of a library links such a copy
// of the shipped library's objects, so tests reach the classes the shipped
// library hides without compiling anything twice.
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool fail(const char* path, const char* why) {
    std::fprintf(stderr, "unhide_symbols: %s: %s\n", path, why);
    return false;
}

template <typename T>
bool readAt(const std::vector<char>& bytes, std::size_t offset, T& out) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// Returns how many symbols it made visible through `count`.
bool unhide(const char* path, std::size_t& count) {
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail(path, "cannot be read");
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Elf64_Ehdr header;
    if (!readAt(bytes, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return fail(path, "is not a 64-bit little-endian ELF file");
    if (header.e_type != ET_REL) return fail(path, "is not a relocatable object");
    if (header.e_shentsize != sizeof(Elf64_Shdr)) return fail(path, "has section headers of an unknown size");

    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!readAt(bytes, header.e_shoff + i * sizeof(Elf64_Shdr), section))
            return fail(path, "has a section table beyond its end");
        if (section.sh_type != SHT_SYMTAB) continue;
        if (section.sh_offset > bytes.size() || bytes.size() - section.sh_offset < section.sh_size)
            return fail(path, "has a symbol table beyond its end");
        for (std::size_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            readAt(bytes, at, symbol);
            // A unique symbol (an inline variable, a static of an inline
            // function) is always bound by the dynamic linker once visible;
            // every program compiles its own copy of one anyway.
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
            if (ELF64_ST_VISIBILITY(symbol.st_other) != STV_HIDDEN) continue;
            symbol.st_other = static_cast<unsigned char>((symbol.st_other & ~0x3) | STV_DEFAULT);
            std::memcpy(bytes.data() + at, &symbol, sizeof(symbol));
            ++count;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? true : fail(path, "cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: unhide_symbols OBJECT...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::size_t count = 0;
        if (!unhide(argv[i], count)) return 1;
    }
    return 0;
}

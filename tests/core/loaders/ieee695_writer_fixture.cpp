/*
 * Builds IEEE-695 module files in memory, byte by byte, for the loader tests. Record methods
 * append to their own part's buffer through the basic writers byte(), raw(), number(), name() and
 * value(), so the order of calls is the order of records in the file, and nothing checks that a
 * sequence makes sense. Ieee695File::build() then works out where the non-empty buffers will lie,
 * writes those offsets into a header and joins everything behind it. writeBytes() stores such a
 * result on disk.
 */
#include "ieee695_writer.h"

#include <fstream>
#include <stdexcept>

namespace qel::core::loaders::test {

std::uint32_t Ieee695Part::byte(std::uint8_t b) {
    bytes.push_back(b);
    return position();
}

std::uint32_t Ieee695Part::raw(const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return position();
}

// A number up to 0x7F is its own single byte; a larger one gets a length byte, 0x80 plus the
// count, and then its bytes. Shortest turns 0x1234 into 82 12 34. A form chosen by the caller is
// not checked against the value, apart from Letter, so a longer form can carry a small number.
std::uint32_t Ieee695Part::number(std::uint32_t value, NumberForm form) {
    if (form == NumberForm::Shortest) {
        if (value <= 0x7F) form = NumberForm::Plain;
        else if (value <= 0xFF) form = NumberForm::Bytes1;
        else if (value <= 0xFFFF) form = NumberForm::Bytes2;
        else if (value <= 0xFFFFFF) form = NumberForm::Bytes3;
        else form = NumberForm::Bytes4;
    }
    int length = 0;
    switch (form) {
        case NumberForm::Plain: return byte(static_cast<std::uint8_t>(value));
        case NumberForm::Zero80: return byte(0x80);
        case NumberForm::ZeroC0: return byte(0xC0);
        case NumberForm::Letter:
            if (value < 'A' || value > 'Z') throw std::invalid_argument("not a letter");
            // 'A' (0x41) becomes 0xC1 and 'Z' (0x5A) becomes 0xDA, the ends of the letter range.
            return byte(static_cast<std::uint8_t>(value + 0x80));
        case NumberForm::Bytes1: length = 1; break;
        case NumberForm::Bytes2: length = 2; break;
        case NumberForm::Bytes3: length = 3; break;
        default: length = 4; break;
    }
    byte(static_cast<std::uint8_t>(0x80 + length));
    // The highest byte goes first: with length 2 the shifts are 8 and then 0.
    for (int i = length - 1; i >= 0; --i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
    return position();
}

std::uint32_t Ieee695Part::name(const std::string& text, NameForm form) {
    switch (form) {
        case NameForm::Short:
            // A short length must fit in 0x00-0x7F, as larger bytes mean other things. The throw
            // comes before anything is appended, so the part is unchanged.
            if (text.size() > 0x7F) throw std::invalid_argument("name too long for its form");
            byte(static_cast<std::uint8_t>(text.size()));
            break;
        case NameForm::LengthDE:
            byte(0xDE);
            byte(static_cast<std::uint8_t>(text.size()));
            break;
        case NameForm::LengthDF:
            byte(0xDF);
            // Two length bytes, high one first: 300 characters give 01 2C.
            byte(static_cast<std::uint8_t>(text.size() >> 8));
            byte(static_cast<std::uint8_t>(text.size()));
            break;
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    return position();
}

std::uint32_t Ieee695Part::value(std::uint32_t v, bool negated) {
    number(v);
    // The function byte comes after its operand, so negating 4 gives 04 A3.
    return negated ? byte(0xA3) : position();
}

// ---- environment ----

namespace {
// The start shared by the environment records: attribute 50 gives F1 CE 20 00 32. The caller
// appends the attribute's own fields directly after it.
void environmentAtn(Ieee695Part& p, std::uint32_t attribute) {
    p.byte(0xF1);
    p.byte(0xCE);
    p.number(0x20);
    p.number(0);
    p.number(attribute);
}
}  // namespace

// Nothing is written here. The first record method called adds the opening F0 20 00 when it finds
// the buffer empty, so an environment that is never used stays empty and build() leaves it out.
Ieee695Environment::Ieee695Environment() = default;

void Ieee695Environment::created() {
    if (bytes.empty()) raw({0xF0, 0x20, 0x00});
    environmentAtn(*this, 50);
    // The first field needs the two-byte form, 82 07 EA; the other five are one byte each.
    for (std::uint32_t field : {2026u, 12u, 14u, 17u, 30u, 5u}) number(field);
}

void Ieee695Environment::commandLine(const std::string& text) {
    if (bytes.empty()) raw({0xF0, 0x20, 0x00});
    environmentAtn(*this, 51);
    name(text);
}

void Ieee695Environment::status(std::uint32_t code) {
    if (bytes.empty()) raw({0xF0, 0x20, 0x00});
    environmentAtn(*this, 52);
    number(code);
}

void Ieee695Environment::host(std::uint32_t code) {
    if (bytes.empty()) raw({0xF0, 0x20, 0x00});
    environmentAtn(*this, 53);
    number(code);
}

void Ieee695Environment::tool(bool followedByCode) {
    if (bytes.empty()) raw({0xF0, 0x20, 0x00});
    environmentAtn(*this, 54);
    number(0x31);
    number(1);
    number(2);
    if (!followedByCode) number(3);
}

void Ieee695Environment::comment(const std::string& text) {
    if (bytes.empty()) raw({0xF0, 0x20, 0x00});
    environmentAtn(*this, 55);
    name(text);
}

void Ieee695Environment::attribute(std::uint32_t number) {
    if (bytes.empty()) raw({0xF0, 0x20, 0x00});
    // The parameter hides the member function number() in this body; the attribute is written by
    // the helper.
    environmentAtn(*this, number);
}

// Writes the same code byte that Ieee695Sections::section() begins with, but here it lies inside
// the environment part.
void Ieee695Environment::sectionStart() {
    if (bytes.empty()) raw({0xF0, 0x20, 0x00});
    byte(0xE6);
}

// ---- sections and externals ----

void Ieee695Sections::section(std::uint32_t index, const std::string& type, char access,
                              const std::string& sectionName) {
    byte(0xE6);
    number(index);
    // letter() throws for characters outside A-Z, so the type must be upper case; "AS" gives C1
    // D3.
    for (const char c : type) letter(c);
    // These bytes are the access letter plus 0x80, as letter() would write it. Another value of
    // access writes nothing, and the name follows the type directly.
    if (access == 'P') byte(0xD0);
    if (access == 'R') byte(0xD2);
    if (access == 'D') byte(0xC4);
    name(sectionName);
}

void Ieee695Sections::alignment(std::uint32_t index, std::uint32_t align) {
    byte(0xE7);
    number(index);
    number(align);
}

void Ieee695Sections::size(std::uint32_t index, std::uint32_t size) {
    raw({0xE2, 0xD3});
    number(index);
    number(size);
}

void Ieee695Sections::base(std::uint32_t index, std::uint32_t address) {
    raw({0xE2, 0xCC});
    number(index);
    number(address);
}

// Appends three records that all use index 0x20, so several externals differ only by name and
// order. The attribute and value records must stay right behind their name.
void Ieee695Externals::external(const std::string& symbol, std::uint32_t typeCode, std::uint32_t value,
                                std::uint32_t attribute) {
    byte(0xE8);
    number(0x20);
    name(symbol);
    raw({0xF1, 0xC9});
    number(0x20);
    number(typeCode);
    number(attribute);
    number(0);
    raw({0xE2, 0xC9});
    number(0x20);
    number(value);
}

// ---- debug information ----

std::uint32_t Ieee695Debug::typeBlock(const std::string& module) {
    raw({0xF8, 0x01});
    number(0);
    return name(module);
}

std::uint32_t Ieee695Debug::moduleBlock(const std::string& module) {
    raw({0xF8, 0x03});
    number(0);
    return name(module);
}

std::uint32_t Ieee695Debug::nn(const std::string& text, std::uint32_t index) {
    byte(0xF0);
    number(index);
    // The short form would throw above 0x7F characters, so longer names switch to the two-byte
    // length.
    return name(text, text.size() > 0x7F ? NameForm::LengthDF : NameForm::Short);
}

std::uint32_t Ieee695Debug::ty(std::uint32_t index, char code) {
    byte(0xF2);
    number(index);
    letter('N');
    number(0x20);
    // A code outside A-Z, such as '!', is written as its plain character byte 0x21. The caller
    // appends the type's fields next, since the record has no end mark here.
    if (code >= 'A' && code <= 'Z') return letter(code);
    return number(static_cast<std::uint8_t>(code), NumberForm::Plain);
}

std::uint32_t Ieee695Debug::member(const std::string& memberName, std::uint32_t type, std::uint32_t offset) {
    name(memberName);
    number(type);
    return number(offset);
}

std::uint32_t Ieee695Debug::enumerator(const std::string& enumeratorName, std::uint32_t v) {
    name(enumeratorName);
    return number(v);
}

std::uint32_t Ieee695Debug::functionBlock(std::uint32_t kind, const std::string& functionName,
                                          std::uint32_t typeIndex, std::uint32_t start) {
    byte(0xF8);
    number(kind);
    number(0);
    name(functionName);
    number(4);  // stack size
    number(typeIndex);
    return value(start);
}

// Call this directly after functionBlock(), whose last field is the start address. The fixed
// fields all have different values, so a reader that picks a neighbour of one gets a different
// number.
void Ieee695Debug::revisionFRun(std::uint32_t frameOffset) {
    byte(0x90);  // ends the start address value before it
    number(2);
    number(3);
    raw({0x04, 0x05});
    for (int i = 0; i < 5; ++i) number(0x10 + i);
    raw({0x06, 0x07});
    number(8);
    number(9);
    raw({0x0A, 0x0B});
    number(0x0C);
    number(frameOffset);
}

std::uint32_t Ieee695Debug::atn(std::uint32_t index, std::uint32_t type, std::uint32_t attribute) {
    raw({0xF1, 0xCE});
    number(index);
    number(type);
    return number(attribute);
}

std::uint32_t Ieee695Debug::asn(std::uint32_t index, std::uint32_t v, bool negated) {
    raw({0xE2, 0xCE});
    number(index);
    return value(v, negated);
}

std::uint32_t Ieee695Debug::ati(std::uint32_t x) {
    raw({0xF1, 0xC9});
    number(0x20);
    number(x);
    number(1);
    // A nonzero x brings one more field: ati(5) ends in 05 01 02, ati(0) in 00 01.
    return x != 0 ? number(2) : position();
}

std::uint32_t Ieee695Debug::atx(int fields) {
    raw({0xF1, 0xD8});
    number(0x20);
    // The fields count up from 1, so three fields are 01 02 03 and zero fields leave only the
    // index.
    for (int i = 0; i < fields; ++i) number(static_cast<std::uint32_t>(i + 1));
    return position();
}

std::uint32_t Ieee695Debug::end() { return byte(0xF9); }

// end(0) picks this overload and writes F9 00, while end() writes F9 alone.
std::uint32_t Ieee695Debug::end(std::uint32_t endValue) {
    byte(0xF9);
    return value(endValue);
}

std::uint32_t Ieee695Debug::lineBlock(const std::string& file, bool dated) {
    raw({0xF8, 0x05});
    number(0);
    name(file);
    if (dated)
        for (std::uint32_t field : {2026u, 12u, 14u, 17u, 30u, 5u}) number(field);
    return position();
}

std::uint32_t Ieee695Debug::lineNumber(std::uint32_t line) {
    raw({0xF1, 0xCE});
    number(0x20);
    number(0);
    number(0);
    number(line);
    return number(0);
}

// Gives the same bytes as asn(0x20, address); what sets it apart is its place after a lineNumber()
// record.
std::uint32_t Ieee695Debug::lineAddress(std::uint32_t address) {
    raw({0xE2, 0xCE});
    number(0x20);
    return value(address);
}

std::uint32_t Ieee695Debug::nestedLineBlock(const std::string& file) { return lineBlock(file, false); }

std::uint32_t Ieee695Debug::asmModule(const std::string& module, bool version, bool dated) {
    raw({0xF8, 0x0A});
    number(0);
    name(module);
    // Both names use the short form, so a module name may have at most 123 characters: the suffix
    // adds 4 and the limit is 127.
    name(module + ".a30");
    number(1);
    if (version) name("1.00");
    if (dated)
        for (std::uint32_t field : {2026u, 12u, 14u, 17u, 30u, 5u}) number(field);
    return position();
}

std::uint32_t Ieee695Debug::asmAttribute(std::uint32_t typeCode, bool extraField) {
    raw({0xF1, 0xCE});
    number(0x20);
    number(typeCode);
    number(0);
    number(0);
    return extraField ? number(7) : position();
}

std::uint32_t Ieee695Debug::asmValue(std::uint32_t v) {
    raw({0xE2, 0xCE});
    number(0x20);
    return value(v);
}

std::uint32_t Ieee695Debug::moduleSection(std::uint32_t type, std::uint32_t index, std::uint32_t start,
                                          std::uint32_t size, bool offsetField) {
    raw({0xF8, 0x0B});
    number(0);
    name("");
    number(type);
    number(index);
    number(start);
    if (offsetField) {
        // As in revisionFRun(), 0x90 ends the address value before it, so the 0 is read as a
        // separate field.
        byte(0x90);
        number(0);
    }
    // The block closes itself with its size as the end value, so no end() call belongs after it.
    byte(0xF9);
    return number(size);
}

// ---- data ----

void Ieee695Data::address(std::uint32_t address, std::uint32_t section) {
    raw({0xE2, 0xD0});
    number(section);
    value(address);
}

void Ieee695Data::currentSection(std::uint32_t index) {
    byte(0xE5);
    number(index);
}

void Ieee695Data::load(const std::vector<std::uint8_t>& data) {
    byte(0xED);
    // The count uses the shortest form: 200 bytes of data are announced as 81 C8.
    number(static_cast<std::uint32_t>(data.size()));
    raw(data);
}

// The data is stored once, as a complete load record behind the repeat count, so the file does not
// grow with the count.
void Ieee695Data::repeat(std::uint32_t count, const std::vector<std::uint8_t>& data) {
    byte(0xF7);
    number(count);
    byte(0xED);
    number(static_cast<std::uint32_t>(data.size()));
    raw(data);
}

// build() appends its own 0xE1 after the last part, so this one is an extra end record inside the
// data part.
void Ieee695Data::moduleEnd() { byte(0xE1); }

// ---- the whole file ----

std::vector<std::uint8_t> Ieee695File::build() {
    const std::vector<std::uint8_t> trailerBytes{0xE2, 0xC7, 0x00};
    // The AD extension part follows the header: its first record, not an
    // AS, ends the header's ASW records.
    const std::vector<std::uint8_t> extension{0xF0, 0x20, 0x00};
    // The place in this array is the part number written into the header. Slot 7, the module end,
    // has no buffer because it is a single byte added last.
    const std::vector<std::uint8_t>* parts[8] = {&extension, &environment.bytes, &sections.bytes,
                                                 &externals.bytes, &debug.bytes, &data.bytes,
                                                 trailer ? &trailerBytes : nullptr, nullptr};
    Ieee695Part header;
    header.byte(0xE0);
    header.name("DULO32");
    header.name("prog");
    header.byte(0xEC);
    header.number(8);
    header.number(4);
    header.letter('L');
    int present = 1;  // the module end
    for (int i = 0; i < 7; ++i)
        if (parts[i] && !parts[i]->empty()) ++present;
    // Offsets are needed before the header is complete, so its final size is computed: an offset
    // record takes 8 bytes, three of code and index and five of number. With only the extension
    // and the module end present, 17 + 2 * 8 puts the extension at 33 and the module end at 36.
    std::uint32_t at = header.position() + static_cast<std::uint32_t>(present) * 8;
    // Clearing first lets build() run again after parts have changed. Zero marks an absent part,
    // as no part can start where the header does.
    for (auto& offset : offsets) offset = 0;
    for (int i = 0; i < 7; ++i) {
        if (!parts[i] || parts[i]->empty()) continue;
        offsets[i] = at;
        at += static_cast<std::uint32_t>(parts[i]->size());
    }
    offsets[7] = at;
    for (int i = 0; i < 8; ++i) {
        if (offsets[i] == 0) continue;
        header.raw({0xE2, 0xD7, static_cast<std::uint8_t>(i)});
        // The fixed four-byte form keeps the record at 8 bytes; the shortest form would make the
        // header smaller than computed and shift every part.
        header.number(offsets[i], NumberForm::Bytes4);
    }
    std::vector<std::uint8_t> file = header.bytes;
    // This must walk the parts in the same order as the loop that assigned the offsets.
    for (int i = 0; i < 7; ++i)
        if (parts[i]) file.insert(file.end(), parts[i]->begin(), parts[i]->end());
    file.push_back(0xE1);
    return file;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode matters on Windows, where text mode would turn a 0x0A byte into two bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qel::core::loaders::test

// Writes module files in exactly the dialect the IEEE-695 reader reads, so
// the reader's tests can make any file they need at test time. Every record
// method returns the part position after the record: the position the
// reader takes as the id of what the record makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::core::loaders::test {

// How a number is written: the shortest form, or a chosen one.
enum class NumberForm {
    Shortest,
    Plain,    // 0x00-0x7F, or a record code byte 0xE0-0xFB as itself
    Zero80,   // 0x80 for 0
    ZeroC0,   // 0xC0 for 0
    Letter,   // 0xC1-0xDA for the letters A-Z
    Bytes1,   // 0x81 and one byte
    Bytes2,
    Bytes3,
    Bytes4,
};

// How a name's length is written.
enum class NameForm { Short, LengthDE, LengthDF };

class Ieee695Part {
public:
    std::uint32_t position() const { return static_cast<std::uint32_t>(bytes.size()); }

    std::uint32_t byte(std::uint8_t b);
    std::uint32_t raw(const std::vector<std::uint8_t>& more);
    std::uint32_t number(std::uint32_t value, NumberForm form = NumberForm::Shortest);
    std::uint32_t letter(char c) { return number(static_cast<std::uint8_t>(c), NumberForm::Letter); }
    std::uint32_t name(const std::string& text, NameForm form = NameForm::Short);
    // An address value; negated: the number then the negation function.
    std::uint32_t value(std::uint32_t v, bool negated = false);

    std::vector<std::uint8_t> bytes;
};

// Environment part.
class Ieee695Environment : public Ieee695Part {
public:
    Ieee695Environment();  // its NN record with an empty name
    void created();
    void commandLine(const std::string& text);
    void status(std::uint32_t code);   // attribute 52
    void host(std::uint32_t code);     // attribute 53
    // Attribute 54; `followedByCode`: the optional last field is left out,
    // so the next record's code stands where it was.
    void tool(bool followedByCode);
    void comment(const std::string& text);
    void attribute(std::uint32_t number);  // an attribute without fields
    void sectionStart();                   // the ST code that ends the part
};

// Section part: ST records with SA, ASS and ASL.
class Ieee695Sections : public Ieee695Part {
public:
    // `type` "AS" (absolute) or "C"; access 'P', 'R', 'D' or 0 for none.
    void section(std::uint32_t index, const std::string& type, char access, const std::string& name);
    void alignment(std::uint32_t index, std::uint32_t align);
    void size(std::uint32_t index, std::uint32_t size);
    void base(std::uint32_t index, std::uint32_t address);
};

// External part: NI with its ATI and ASI.
class Ieee695Externals : public Ieee695Part {
public:
    void external(const std::string& name, std::uint32_t typeCode, std::uint32_t value,
                  std::uint32_t attribute = 8);
};

// Debug information part.
class Ieee695Debug : public Ieee695Part {
public:
    // BB1, BB3: the position is the file scope's unit id.
    std::uint32_t typeBlock(const std::string& module);
    std::uint32_t moduleBlock(const std::string& module);
    std::uint32_t nn(const std::string& name, std::uint32_t index = 0x20);
    // TY: index, the N letter and name index, the type code; fields follow.
    std::uint32_t ty(std::uint32_t index, char code);
    // A structure member or enumerator; the position is its id.
    std::uint32_t member(const std::string& name, std::uint32_t type, std::uint32_t offset);
    std::uint32_t enumerator(const std::string& name, std::uint32_t value);

    // BB4 and BB6; the position is the function's id.
    std::uint32_t functionBlock(std::uint32_t kind, const std::string& name, std::uint32_t typeIndex,
                                std::uint32_t start);
    void revisionFRun(std::uint32_t frameOffset);
    std::uint32_t atn(std::uint32_t index, std::uint32_t type, std::uint32_t attribute);
    // ASN; the position is the variable's id.
    std::uint32_t asn(std::uint32_t index, std::uint32_t value, bool negated = false);
    std::uint32_t ati(std::uint32_t x);
    std::uint32_t atx(int fields);
    std::uint32_t end();
    std::uint32_t end(std::uint32_t endValue);

    // BB5 and its records.
    std::uint32_t lineBlock(const std::string& file, bool dated = true);
    std::uint32_t lineNumber(std::uint32_t line);
    std::uint32_t lineAddress(std::uint32_t address);
    std::uint32_t nestedLineBlock(const std::string& file);

    // BB10 and BB11.
    std::uint32_t asmModule(const std::string& module, bool version = true, bool dated = true);
    std::uint32_t asmAttribute(std::uint32_t typeCode, bool extraField = false);
    std::uint32_t asmValue(std::uint32_t value);
    std::uint32_t moduleSection(std::uint32_t type, std::uint32_t index, std::uint32_t start,
                                std::uint32_t size, bool offsetField = false);
};

// Data part.
class Ieee695Data : public Ieee695Part {
public:
    void address(std::uint32_t address, std::uint32_t section = 1);
    void currentSection(std::uint32_t index);
    void load(const std::vector<std::uint8_t>& data);
    void repeat(std::uint32_t count, const std::vector<std::uint8_t>& data);
    void moduleEnd();
};

// A whole file: header with the part offsets, an AD extension part, the
// parts present, a trailer and the module end record. Empty parts are left
// out.
struct Ieee695File {
    Ieee695Environment environment;
    Ieee695Sections sections;
    Ieee695Externals externals;
    Ieee695Debug debug;
    Ieee695Data data;
    bool trailer = true;

    // File offsets of the parts, filled by build().
    std::uint32_t offsets[8] = {};
    std::vector<std::uint8_t> build();
    // Where part `index`'s bytes start in the built file.
    std::uint32_t partOffset(int index) const { return offsets[index]; }
};

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace qel::core::loaders::test

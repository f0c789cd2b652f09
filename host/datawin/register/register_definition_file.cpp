/*
 * Turns the text of a register definition into register objects and a display mode, and collects
 * refused lines for one message. The text is first split into lines, because sections are looked
 * up by header wherever they stand. The register section is parsed first and creates the
 * registers; then a flag register's own section, found by its bracketed name, adds its bit fields.
 * Both passes use the same line parser and share one set of bad line numbers. A bad register line
 * ends the reading with 0, while a bad field line is passed over.
 */
#include "host/datawin/register/register_definition_file.h"

#include "platform/system/bounded_file_reader.h"

#include <array>
#include <cctype>
#include <sstream>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <string_view>

namespace qel::host {

namespace {

// Wider than this asks for texts of gigabytes and buttons of millions of
// pixels; a register value has 32 bits.
constexpr long long kMaxValueDigits = 8;
constexpr long long kMaxFieldWidth = 32;
// Bad lines a message lists by number; the rest are counted.
constexpr std::size_t kListedLines = 5;

// The sizes are compared first, so one index is valid for both views. The casts keep bytes above
// 127 from reaching tolower as negative values, which would be undefined.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The same six characters that isspace accepts in the C locale, spelled out so that the program's
// locale has no influence.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Holds the whole text, so that several sections can be looked up from a stream that is read only
// once. Blank and ";" lines are kept as well, which is why index + 1 is the true line number in
// the file.
class Lines {
public:
    explicit Lines(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            // A file written with CR LF line ends reads the same.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(std::move(line));
        }
    }
    // The index after the header line, or nothing.
    std::optional<std::size_t> section(std::string_view header) const {
        // Apart from case the header must be the whole line: "[register]" matches, while
        // "[Register] " with a blank at its end does not. The first match wins. A header on the
        // last line gives an index equal to the line count, and each then visits nothing.
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (!skipped(lines_[i]) && equalNoCase(lines_[i], header)) return i + 1;
        return std::nullopt;
    }
    // The section's lines from index on, up to the next "[" line, each
    // with its number from 1.
    template <typename Visit>
    bool each(std::size_t index, Visit visit) const {
        for (; index < lines_.size(); ++index) {
            const std::string& line = lines_[index];
            if (skipped(line)) continue;
            if (line.front() == '[') break;
            // A visitor stops the walk by returning false, and the caller gets that false back;
            // readRegisters gives up this way, readFields does not.
            if (!visit(line, index + 1)) return false;
        }
        return true;
    }

private:
    static bool skipped(const std::string& line) { return line.empty() || line.front() == ';'; }
    std::vector<std::string> lines_;
};

// Drops separators in any number and mix, which is how entry gets past the " = " between the name
// and the first number. Text of separators alone gives an empty view.
std::string_view stripLead(std::string_view text) {
    const std::size_t first = text.find_first_not_of(";, =\t");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// One parsed line of either kind of section: the numbers are register number, digits and kind, or
// bit position, width and kind.
struct Entry {
    std::string name;
    std::array<long long, 3> numbers{};
};

// A decimal number as the C library converts one: blanks, a sign, digits;
// saturated.
std::optional<long long> number(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const std::size_t start = pos;
    long long value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        const int digit = text[pos] - '0';
        // The test comes before the multiplication because signed overflow is undefined: value *
        // 10 + digit fits only while value is at most (max - digit) / 10. A saturated value fails
        // the test again at the next digit, so it stays at the maximum while the remaining digits
        // are still consumed.
        value = value > (std::numeric_limits<long long>::max() - digit) / 10 ? std::numeric_limits<long long>::max()
                                                                             : value * 10 + digit;
    }
    if (pos == start) return std::nullopt;
    // Negation cannot overflow, as value is at most the maximum and so the result is at least
    // -maximum.
    return negative ? -value : value;
}

// "name = a, b, c": a name of at most kMaxRegisterNameLength characters and
// three numbers, each of the first two followed directly by a comma; after
// the third, a comma with a further item makes the line bad.
std::optional<Entry> entry(std::string_view line) {
    // For "PC = 16, 8, 0" the name ends at index 2, stripLead leaves "16, 8, 0", and the loop
    // reads 16, 8 and 0. Blanks after a comma are skipped by number, but "16 ,8,0" is refused
    // because pos then stands on the blank.
    Entry result;
    std::string_view text = stripLead(line);
    const std::size_t nameEnd = text.find_first_of(" =\t");
    result.name = std::string(text.substr(0, nameEnd));
    if (result.name.size() > kMaxRegisterNameLength) return std::nullopt;
    text = nameEnd == std::string_view::npos ? std::string_view{} : stripLead(text.substr(nameEnd));
    std::size_t pos = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ',') return std::nullopt;
            ++pos;
        }
        const std::optional<long long> value = number(text, pos);
        if (!value) return std::nullopt;
        result.numbers[i] = *value;
    }
    // A final comma followed by blanks alone is accepted. Text after the third number that does
    // not begin with a comma is ignored, so a remark may stand there.
    if (pos < text.size() && text[pos] == ',') {
        ++pos;
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos < text.size()) return std::nullopt;
    }
    return result;
}

// Saturates so that a huge kind stays an unknown kind. Keeping just the low 32 bits would turn
// 4294967296 into 0, a plain register.
int clampInt(long long value) {
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// The lines refused, each once however many flag registers read it.
using BadLines = std::set<std::size_t>;

// Where a definition went wrong, for the one message that says so.
std::string badLinesDetail(const std::string& file, const BadLines& bad) {
    std::string text = file.empty() ? std::string() : file + ": ";
    if (bad.empty()) return text + "no [Register] section";
    text += bad.size() == 1 ? "line" : "lines";
    std::size_t listed = 0;
    for (const std::size_t line : bad) {
        if (listed == kListedLines) break;
        text += (listed++ ? ", " : " ") + std::to_string(line);
    }
    if (bad.size() > listed) text += " and " + std::to_string(bad.size() - listed) + " more";
    if (bad.size() > 1) text += " (" + std::to_string(bad.size()) + " in all)";
    return text;
}

bool readRegisters(const Lines& lines, std::size_t start, RegisterDefinition& definition, BadLines& bad) {
    return lines.each(start, [&](const std::string& line, std::size_t number) {
        const std::optional<Entry> read = entry(line);
        if (!read || read->numbers[1] < 0 || read->numbers[1] > kMaxValueDigits) {
            bad.insert(number);
            return false;
        }
        const auto registerNumber = static_cast<std::uint32_t>(read->numbers[0]);
        const auto digits = static_cast<std::uint32_t>(read->numbers[1]);
        const int kind = clampInt(read->numbers[2]);
        // The mode from before this line decides whether a bank register may set mode 0, so it
        // does that only while the default still stands. A bank register first gives 0, a later
        // "R15" changes that to 2, and further bank registers leave it at 2.
        const int before = definition.mode;
        if (equalNoCase(read->name, "DPR3") || equalNoCase(read->name, "DP3")) definition.mode = 4;
        if (read->name == "R15") definition.mode = 2;
        if ((kind == 1 || kind == 2) && before == kRegisterViewModeDefault) definition.mode = 0;
        std::unique_ptr<CRegData> reg;
        switch (kind) {
        case 0: reg = std::make_unique<CRegData>(registerNumber, read->name, digits); break;
        case 1: reg = std::make_unique<CBank0Reg>(registerNumber, read->name, digits); break;
        case 2: reg = std::make_unique<CBank1Reg>(registerNumber, read->name, digits); break;
        case 3: {
            auto flags = std::make_unique<CFlagReg>(registerNumber, read->name, digits);
            // The bare pointer is taken before ownership moves on. Moving a unique_ptr leaves the
            // object where it is, so the pointer holds as long as the registers vector keeps that
            // object.
            definition.flagRegisters.push_back(flags.get());
            reg = std::move(flags);
            break;
        }
        // A line of an unknown kind is well formed: it creates nothing and is not counted as bad,
        // though its name may already have changed the mode.
        default: return true;
        }
        definition.registers.push_back(std::move(reg));
        return true;
    });
}

void readFields(const Lines& lines, std::size_t start, CFlagReg& flags, BadLines& bad) {
    lines.each(start, [&](const std::string& line, std::size_t number) {
        const std::optional<Entry> read = entry(line);
        if (!read || read->numbers[1] < 0 || read->numbers[1] > kMaxFieldWidth) {
            bad.insert(number);
            // Returning true goes on with the next line, so one bad field does not cost the
            // register its other fields.
            return true;
        }
        const auto position = static_cast<std::uint32_t>(read->numbers[0]);
        const auto width = static_cast<std::uint32_t>(read->numbers[1]);
        const int kind = clampInt(read->numbers[2]);
        if (kind == 0) flags.AddField(std::make_unique<CFlagData>(position, read->name, width));
        if (kind == 1) flags.AddField(std::make_unique<CFlagForMode>(position, read->name, width));
        return true;
    });
}

}  // namespace

std::filesystem::path RegisterDefinitionFile(const std::filesystem::path& programFolder, const std::string& rdfName,
                                             const std::string& applicationName) {
    // The extension is appended as text, so a name with a dot keeps all its parts: "cpu.v2"
    // becomes "cpu.v2.rdf".
    return programFolder / ((rdfName.empty() ? applicationName : rdfName) + ".rdf");
}

// Appends to the definition as it goes, so after a 0 it may still hold the registers that came
// before the bad line.
int ReadRegisterDefinition(std::istream& in, RegisterDefinition& definition, const DialogErrors& errors,
                           const std::string& file) {
    try {
        const Lines lines(in);
        BadLines bad;
        const std::optional<std::size_t> registers = lines.section("[Register]");
        if (!registers || !readRegisters(lines, *registers, definition, bad)) {
            errors.numberWithDetail(kRegisterFileBadLine, badLinesDetail(file, bad));
            return 0;
        }
        for (CFlagReg* flags : definition.flagRegisters) {
            const std::optional<std::size_t> fields = lines.section("[" + flags->Name() + "]");
            // A flag register without a section of its own is no error, but it ends the pass over
            // the flag registers.
            if (!fields) break;
            readFields(lines, *fields, *flags, bad);
        }
        // Bad bit-field lines are skipped; the file is named once for all.
        if (!bad.empty()) errors.numberWithDetail(kRegisterFileBadLine, badLinesDetail(file, bad));
        return 1;
    } catch (const std::bad_alloc&) {
        errors.number(kRegisterFileNoMemory);
        return 0;
    }
}

std::optional<std::string> ReadRegisterFileText(const std::filesystem::path& file, const DialogErrors& errors) {
    system::BoundedFileReader reader(file, kMaxRegisterFileBytes);
    auto text = reader.readAll();
    if (text) return text;
    // A file that is not there is missing; any other is named with why.
    if (reader.missing())
        errors.number(kRegisterFileMissing);
    else
        errors.numberWithDetail(kRegisterFileMissing, reader.failure());
    return std::nullopt;
}

int ReadRegisterDefinitionFile(const std::filesystem::path& file, RegisterDefinition& definition,
                               const DialogErrors& errors) {
    const auto text = ReadRegisterFileText(file, errors);
    if (!text) return 0;
    std::istringstream in(*text);
    return ReadRegisterDefinition(in, definition, errors, file.string());
}

}  // namespace qel::host

// Loading a module: the file read whole, its sections parsed as untrusted
// bytes into program memory and the symbol tables, the machine reset and
// the parameter block written.
#include "addins/macro/engine/macro_machine.h"
#include "addins/macro/engine/module_reader.h"
#include "platform/system/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace qel::macro {
namespace {

// Every table entry takes at least this many bytes of the file.
constexpr std::uint64_t kMinimumEntry = 2;
// These repeat the values of TypeKind. finishChain compares the raw number with TypeKind, so both
// sets must change together.
constexpr std::uint32_t kKindWord = 1;
constexpr std::uint32_t kKindByte = 2;
constexpr std::uint32_t kKindPointer = 3;
constexpr std::uint32_t kKindFarPointer = 4;
constexpr std::uint32_t kKindArray = 5;

// The module's bytes, or nothing when the file cannot be read as a regular
// file of at most kMaxModuleBytes.
std::optional<std::vector<std::uint8_t>> readWhole(const std::string& path) {
    std::string reason;
    const system::UniqueFd file = system::openRegularFile(path, reason);
    if (!file) return std::nullopt;
    const int fd = file.get();
    struct stat status {};
    // The size is asked of the open descriptor, not of the path, so it belongs to the file that is
    // then read.
    if (::fstat(fd, &status) != 0) return std::nullopt;
    if (status.st_size < 0 || std::uint64_t(status.st_size) > kMaxModuleBytes) return std::nullopt;
    std::vector<std::uint8_t> bytes(std::size_t(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal may interrupt the read before it delivers anything, so it is tried again. A
        // result of 0 means the file has become shorter since fstat, and the resize below cuts the
        // buffer to what really came.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

// Ok lets the load go on; readSections turns each other value into a message and a stop.
// AddressError comes from the image check there, not from SectionReader.
enum class SectionResult { Ok, FormatError, TableOverflow, AddressError };

// Parses one kind of section per public method, all through one shared ModuleReader. The reader's
// error flag stays set, so a loop may just break on it and leave done() to turn it into
// FormatError. Records added before the error stay in the tables.
class SectionReader {
public:
    SectionReader(ModuleReader& reader, MacroSymbolTables& symbols, MacroMachineState& state)
        : r_(reader), symbols_(symbols), state_(state) {}

    SectionResult triples(std::uint32_t offset) {
        r_.seek(offset);
        const std::uint32_t count = r_.readNumber();
        // A count that the rest of the file cannot hold fails here, before the loop takes any
        // arena space: with 10 bytes left, 6 entries of at least 2 bytes are refused.
        if (!r_.plausibleCount(count, kMinimumEntry)) return SectionResult::FormatError;
        for (std::uint32_t i = 0; i < count && !r_.formatError(); ++i) {
            std::string name = r_.readString(kShortNameLength);
            const std::uint32_t first = r_.readNumber();
            const std::uint32_t second = r_.readNumber();
            const std::uint32_t third = r_.readNumber();
            // Checked before the record is made, since a failed read returns 0 or an empty string
            // that would pass for real data.
            if (r_.formatError()) break;
            MacroTripleRecord* record = symbols_.addTriple(std::move(name));
            if (!record) return SectionResult::TableOverflow;
            record->first = first;
            record->second = second;
            record->third = third;
        }
        return done();
    }

    SectionResult functions(std::uint32_t offset) {
        r_.seek(offset);
        const std::uint32_t count = r_.readNumber();
        if (!r_.plausibleCount(count, kMinimumEntry)) return SectionResult::FormatError;
        for (std::uint32_t i = 0; i < count && !r_.formatError(); ++i) {
            std::string name = r_.readString(kShortNameLength);
            const auto first = static_cast<std::int32_t>(r_.readNumber());
            const auto last = static_cast<std::int32_t>(r_.readNumber());
            if (r_.formatError()) break;
            if (!symbols_.addFunction(std::move(name), first, last)) return SectionResult::TableOverflow;
        }
        return done();
    }

    SectionResult pairs(std::uint32_t offset) {
        r_.seek(offset);
        const std::uint32_t count = r_.readNumber();
        if (!r_.plausibleCount(count, kMinimumEntry)) return SectionResult::FormatError;
        for (std::uint32_t i = 0; i < count && !r_.formatError(); ++i) {
            const std::string name = r_.readString(kPairNameLength);
            const std::uint32_t n = r_.readNumber();
            // plausibleCount has set the reader's error by now, so done() returns FormatError
            // after the break. A pair can be as short as two one-byte numbers, so kMinimumEntry
            // cannot be raised above 2.
            if (!r_.plausibleCount(n, kMinimumEntry)) break;
            // A name met before gives the same list again, so entries that repeat a name gather
            // their pairs in one list.
            MacroPairList* list = symbols_.pairList(name);
            if (!list) return SectionResult::TableOverflow;
            for (std::uint32_t k = 0; k < n && !r_.formatError(); ++k) {
                const std::uint32_t first = r_.readNumber();
                const std::uint32_t second = r_.readNumber();
                if (r_.formatError()) break;
                if (!symbols_.addPair(*list, first, second)) return SectionResult::TableOverflow;
            }
        }
        return done();
    }

    SectionResult globals(std::uint32_t offset) {
        r_.seek(offset);
        const std::uint32_t count = r_.readNumber();
        if (!r_.plausibleCount(count, kMinimumEntry)) return SectionResult::FormatError;
        for (std::uint32_t i = 0; i < count && !r_.formatError(); ++i) {
            std::string name = r_.readString(kShortNameLength);
            const std::uint32_t value = r_.readNumber();
            if (r_.formatError()) break;
            // Four names give the machine state its addresses. They are matched before name is
            // moved into the record, and when one occurs twice the later value stands.
            if (equalsIgnoringCase(name, "macro_err")) state_.MacroErrAddress = value;
            else if (equalsIgnoringCase(name, "_Handle")) state_.HandleTableAddress = value;
            else if (equalsIgnoringCase(name, "_HandleMsgBlock")) state_.MsgBlockAddress = value;
            else if (equalsIgnoringCase(name, "_HandleMsgBlockPre")) state_.MsgBlockPreAddress = value;
            MacroVariableRecord* variable = symbols_.addGlobal(std::move(name), value);
            if (!variable) return SectionResult::TableOverflow;
            // The type items follow the value directly, with no length to skip by, so they must be
            // read here for the next name to be found.
            if (const auto result = typeChain(variable); result != SectionResult::Ok) return result;
        }
        return done();
    }

    SectionResult locals(std::uint32_t offset) {
        r_.seek(offset);
        const std::uint32_t count = r_.readNumber();
        if (!r_.plausibleCount(count, kMinimumEntry)) return SectionResult::FormatError;
        for (std::uint32_t i = 0; i < count && !r_.formatError(); ++i) {
            const std::string function = r_.readString(kShortNameLength);
            const std::uint32_t n = r_.readNumber();
            if (!r_.plausibleCount(n, kMinimumEntry)) break;
            // Locals name their function without the leading underscore of the function table:
            // those of main go to the function _main.
            MacroFunctionRecord* record = symbols_.functionNamed("_" + function);
            if (record) record->plainName = function;
            for (std::uint32_t k = 0; k < n && !r_.formatError(); ++k) {
                std::string name = r_.readString(kShortNameLength);
                const std::uint32_t value = r_.readNumber();
                if (r_.formatError()) break;
                MacroVariableRecord* variable = nullptr;
                // Without a matching function the entries are still read, because the next ones
                // lie behind them; typeChain then gets null.
                if (record) {
                    variable = symbols_.addLocal(*record, std::move(name), value);
                    if (!variable) return SectionResult::TableOverflow;
                }
                if (const auto result = typeChain(variable); result != SectionResult::Ok) return result;
            }
        }
        return done();
    }

private:
    SectionResult done() const { return r_.formatError() ? SectionResult::FormatError : SectionResult::Ok; }

    // The items of one variable; a null variable reads them and drops them.
    SectionResult typeChain(MacroVariableRecord* variable) {
        // This counts items, not numbers, as an array is followed by its element count: an array
        // of 10 words is stored as the numbers 2, 5, 10, 1.
        const std::uint32_t t = r_.readNumber();
        if (!r_.plausibleCount(t, 1)) return SectionResult::FormatError;
        // Set once the base type has been met. A chain that ends without one never reaches
        // finishChain, so the variable's base stays null and its item sizes stay 0.
        bool based = false;
        for (std::uint32_t k = 0; k < t && !r_.formatError(); ++k) {
            const std::uint32_t kind = r_.readNumber();
            const std::uint32_t elements = kind == kKindArray ? r_.readNumber() : 0;
            // The numbers are dropped only after they have been read, which keeps the reader in
            // step with the file.
            if (r_.formatError() || based || !variable) continue;
            if (kind == kKindPointer || kind == kKindFarPointer || kind == kKindArray) {
                if (!symbols_.appendItem(*variable, kind, elements)) return SectionResult::TableOverflow;
            } else if (kind == kKindWord || kind == kKindByte) {
                // Items after the base type are not produced by writers;
                // they are read and skipped.
                symbols_.finishChain(*variable, kind);
                based = true;
            }
        }
        return done();
    }

    ModuleReader& r_;
    MacroSymbolTables& symbols_;
    MacroMachineState& state_;
};

}  // namespace

// Reads the file and hands its bytes to LoadModuleBytes. Returns 1 on success; each failure
// reports a message, requests a stop and returns 0.
int MacroMachine::LoadModule(const std::string& path) {
    closeFiles();
    state_.Loaded = false;
    // An overlong path is treated like a file that cannot be read, and is never opened.
    auto bytes = path.size() <= kMaxPathLength ? readWhole(path) : std::nullopt;
    if (!bytes) {
        ReportMessage("Can not open macro '%s'\n", path.c_str());
        RequestStop();
        return 0;
    }
    std::error_code error;
    // An absolute path does not depend on the working directory. lexically_normal works on the
    // text alone, so /x/dir/../a becomes /x/a without a look at the disk. If absolute fails, the
    // path is kept as given.
    const auto absolute = std::filesystem::absolute(path, error);
    const std::string stored = error ? path : absolute.lexically_normal().string();
    return LoadModuleBytes(*bytes, stored);
}

// Loaded goes false first and true only at the very end, so a load that fails part way does not
// leave the machine marked as loaded. What it has already put into the symbol tables, memory and
// modulePath_ is not taken back here.
int MacroMachine::LoadModuleBytes(std::span<const std::uint8_t> bytes, const std::string& path) {
    closeFiles();
    state_.Loaded = false;
    modulePath_ = path;
    ModuleReader reader(bytes);
    const auto header = reader.readHeader();
    if (!header) {
        ReportMessage("format error!\n");
        RequestStop();
        return 0;
    }
    if (header->loadAddress() == kRelocatable) {
        ReportMessage("'%s' is a relocatable file\n", path.c_str());
        RequestStop();
        return 0;
    }
    if (!readSections(reader, *header)) return 0;

    state_.EntryAddress = header->loadAddress();
    ResetMachine();
    if (paramCount_ >= kMaxParameters) {
        ReportMessage("Parameter list must be less than %d!\n", kMaxParameters);
        RequestStop();
        return 0;
    }
    if (!writeParameterBlock()) {
        ReportMessage("Amount of parameter strings must be less than 0x100 bytes!\n");
        RequestStop();
        return 0;
    }
    state_.Loaded = true;
    return 1;
}

// Takes the sections one after another and stops at the first failure. Each is found by its own
// header offset, so their order in the file is free, but functions must be read before locals,
// which look them up.
bool MacroMachine::readSections(ModuleReader& reader, const MacroModuleHeader& header) {
    SectionReader sections(reader, symbols_, state_);
    // Turns a result into its message and a stop request, and is true when the caller must give
    // up. Only a format error also sets state_.FormatError.
    const auto failed = [this](SectionResult result) {
        if (result == SectionResult::Ok) return false;
        if (result == SectionResult::TableOverflow) ReportMessage("Table overflow. Exit(1).\n");
        else if (result == SectionResult::AddressError) ReportMessage("Too large address\n");
        else {
            state_.FormatError = true;
            ReportMessage("format error!\n");
        }
        RequestStop();
        return true;
    };
    if (failed(sections.triples(header.tripleOffset()))) return false;
    if (failed(sections.functions(header.functionOffset()))) return false;

    reader.seek(header.imageOffset());
    const std::uint32_t count = reader.readNumber();
    const auto image = reader.readBytes(count);
    // This must come before image is indexed: after a failed read the span is empty while count
    // may not be 0.
    if (failed(reader.formatError() ? SectionResult::FormatError : SectionResult::Ok)) return false;
    // Every byte must land in memory or heap: a program with holes is not run.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!validAddress(header.loadAddress() + i)) {
            failed(SectionResult::AddressError);
            return false;
        }
    }
    // A second pass, so that no byte is written unless every address has passed.
    for (std::uint32_t i = 0; i < count; ++i) WriteMemory(header.loadAddress() + i, image[i], 1);

    if (failed(sections.pairs(header.pairOffset()))) return false;
    if (failed(sections.globals(header.globalOffset()))) return false;
    if (failed(sections.locals(header.localOffset()))) return false;
    return true;
}

// Builds the block at address 0: the count, one pointer per parameter, then the strings, each
// closed by a zero byte. For the parameters ab and c, the count 2 is at 0, the pointers 16 and 19
// are at 4 and 8, and the strings fill 16 to 18 and 19 to 20.
bool MacroMachine::writeParameterBlock() {
    WriteMemory(0, std::uint32_t(paramCount_), 4);
    // The pointers end at 4 * count + 4; the word there is not written, and the strings start
    // behind it.
    std::uint32_t text = 4 * std::uint32_t(paramCount_) + 8;
    for (int i = 0; i < paramCount_; ++i) {
        const std::string empty;
        const std::string& slot = std::size_t(i) < slots_.size() ? slots_[std::size_t(i)] : empty;
        const std::uint32_t pointer = 4 * std::uint32_t(i + 1);
        // An empty parameter and one without a slot both become a null pointer.
        if (slot.empty()) {
            WriteMemory(pointer, 0, 4);
            continue;
        }
        // The 1 is for the closing zero, which may still take the last byte of the area.
        if (text + slot.size() + 1 > kParameterArea) return false;
        WriteMemory(pointer, text, 4);
        // The cast keeps a char above 0x7F from being widened with its sign: 0xE9 is passed as
        // 0xE9, not as 0xFFFFFFE9.
        for (const char c : slot) WriteMemory(text++, static_cast<std::uint8_t>(c), 1);
        WriteMemory(text++, 0, 1);
    }
    return true;
}

}  // namespace qel::macro

// The driver and the main loop of the symbol-file reader.
#include "core/loaders/asmsym/asmsym_reader.h"

#include <algorithm>

#include "core/loaders/load_error.h"
#include "core/loaders/load_progress.h"
#include "core/loaders/whole_file.h"

namespace qel::core::loaders {
namespace asmsym {
namespace {

// The file as text: a carriage return before a line feed is dropped.
std::string textOf(const std::vector<std::uint8_t>& bytes) {
    // Only the pair is shortened, so a carriage return standing alone or at the very end stays in
    // the text.
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

}  // namespace

AsmSymReader::AsmSymReader(std::string text, std::int32_t crossType)
    : text_(std::move(text)), crossType_(crossType) {}

// One token chooses the block, and the block's method then moves the shared text position past
// what it handles. Tokens without a case are dropped, which lets stray words and line ends between
// blocks pass. Functions, sources and local records must already be collected when the SECTION
// block arrives, because that block applies them.
void AsmSymReader::read() {
    const std::uint64_t total = text_.size();
    LoadProgress progress(total, "Loading", "Loading the ASM debug infomation.");
    std::uint64_t shown = 0;
    while (!text_.atEnd()) {
        const AsmSymToken token = text_.nextToken();
        switch (token) {
            case AsmSymToken::LocalLabel:
            case AsmSymToken::LocalSymbol:
            case AsmSymToken::LocalBit: readLocal(token); break;
            case AsmSymToken::Func: readFunc(); break;
            case AsmSymToken::Source: readSource(); break;
            case AsmSymToken::Language: readLanguage(); break;
            case AsmSymToken::Pointer: skipPointer(); break;
            case AsmSymToken::Call: skipCall(); break;
            case AsmSymToken::Section: readSections(); break;
            case AsmSymToken::GlobalLabel:
            case AsmSymToken::GlobalSymbol:
            case AsmSymToken::GlobalBit: readGlobal(token); break;
            default: break;
        }
        // The display moves in steps of ten percent.
        const std::uint64_t percent = text_.position() * 10 / total * 10;
        // Integer division rounds down to a full ten: position 370 of 1000 gives 3 * 10 = 30, so
        // the display is updated only when a new step is reached. An empty text never enters the
        // loop, so total is not zero here.
        if (percent != shown) {
            shown = percent;
            if (!progress.Update(text_.position())) throw CLoadError(load_errors::kCancelled);
        }
    }
    if (!progress.Update(text_.position())) throw CLoadError(load_errors::kCancelled);
}

// End alone does not stop the skipping, because an unknown directive yields it too; only a line
// end or the real end of the data does.
void AsmSymReader::skipPointer() {
    for (;;) {
        const AsmSymToken token = text_.nextToken();
        if (token == AsmSymToken::EndOfLine || text_.atEnd()) return;
    }
}

// The '#' is left unread so that the main loop sees the next directive whole.
void AsmSymReader::skipCall() {
    while (!text_.atEnd() && text_.peek() != '#') text_.nextToken();
}

}  // namespace asmsym

bool AsmSym_Load(const std::string& path, std::int32_t crossType) {
    const auto bytes = readWholeFile(path);
    if (!bytes) throw CLoadError(load_errors::kCannotOpen);
    // Text holds no NUL; a file with one is no symbol file.
    if (std::find(bytes->begin(), bytes->end(), 0) != bytes->end()) throw CLoadError(load_errors::kBrokenFile);
    // The reader and the tables it collects live only for this call.
    asmsym::AsmSymReader(asmsym::textOf(*bytes), crossType).read();
    return true;
}

}  // namespace qel::core::loaders

// The blocks read before the SECTION block: local blocks, functions and
// sources are collected; global blocks are entered at once; the rest of a C
// module is passed over.
#include <algorithm>

#include "core/loaders/asmsym/asmsym_reader.h"
#include "core/loaders/asmsym/asmsym_registration.h"
#include "core/loaders/load_error.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders::asmsym {
namespace {

// A C source's lines come from the compiler's debugging information.
bool isCSource(const std::string& name) {
    return name.size() >= 4 && name[name.size() - 2] == '.' &&
           (name.back() == 'c' || name.back() == 'C');
}

}  // namespace

void AsmSymReader::readLocal(AsmSymToken kind) {
    const std::uint32_t key = AsmSymText::hex(text_.readWord());
    text_.skipLine();
    while (text_.blockLineFollows()) {
        if (!text_.lineEnds()) {
            AsmSymLocalRecord record{kind, 0, 0, text_.readWord()};
            if (kind == AsmSymToken::LocalBit) record.bit = AsmSymText::decimal(text_.readWord());
            record.value = AsmSymText::hex(text_.readWord());
            tables_.locals.emplace(key, std::move(record));
        }
        text_.skipLine();
    }
}

void AsmSymReader::readGlobal(AsmSymToken kind) {
    if (text_.nextToken() == AsmSymToken::End && text_.atEnd()) return;
    while (text_.blockLineFollows()) {
        if (!text_.lineEnds()) {
            const std::string name = text_.readWord();
            if (kind == AsmSymToken::GlobalBit) {
                const std::uint32_t bit = AsmSymText::decimal(text_.readWord());
                addBitSymbol(true, name, AsmSymText::hex(text_.readWord()), bit);
            } else {
                const std::uint32_t value = AsmSymText::hex(text_.readWord());
                registered(kind == AsmSymToken::GlobalLabel ? SYMTAB_AddGlobalLabel(name.c_str(), value)
                                                            : SYMTAB_AddGlobalSym(name.c_str(), value));
            }
        }
        text_.skipLine();
    }
}

void AsmSymReader::readFunc() {
    const std::uint32_t id = AsmSymText::hex(text_.readWord());
    std::string name = text_.readWord();
    const std::uint32_t key = AsmSymText::hex(text_.readWord());
    const std::uint32_t start = AsmSymText::hex(text_.readWord());
    text_.readWord();
    const std::uint32_t end = AsmSymText::hex(text_.readWord());
    tables_.functionSections[id] = key;
    if (end != 0) tables_.functions.emplace(key, AsmSymFuncRecord{std::move(name), start, end - 1});
    text_.skipLine();
}

void AsmSymReader::readSource() {
    const auto function = tables_.functionSections.find(AsmSymText::hex(text_.readWord()));
    // Without its function the block's lines are read as plain words.
    if (function == tables_.functionSections.end()) return;
    const std::uint32_t key = function->second;
    const std::string name = text_.readWord();
    text_.skipLine();
    if (isCSource(name)) {
        while (text_.blockLineFollows()) text_.skipLine();
        return;
    }
    if (std::find(tables_.sources.begin(), tables_.sources.end(), name) == tables_.sources.end())
        tables_.sources.push_back(name);
    while (text_.blockLineFollows()) {
        if (!text_.lineEnds()) {
            const std::uint32_t line = AsmSymText::decimal(text_.readWord());
            const std::uint32_t address = AsmSymText::hex(text_.readWord());
            tables_.lines.emplace(name, AsmSymLineRecord{address, line, key});
        }
        text_.skipLine();
    }
}

// A C module's own blocks are passed over up to the next language, section
// or local label or symbol block, which the main loop then reads.
void AsmSymReader::readLanguage() {
    const std::string language = text_.readWord();
    if (language.empty() || (language[0] != 'c' && language[0] != 'C')) {
        text_.skipLine();
        return;
    }
    while (!text_.atEnd()) {
        const std::size_t before = text_.position();
        const AsmSymToken token = text_.nextToken();
        if (token == AsmSymToken::Language || token == AsmSymToken::Section ||
            token == AsmSymToken::LocalLabel || token == AsmSymToken::LocalSymbol) {
            text_.rewind(before);
            return;
        }
    }
}

}  // namespace qel::core::loaders::asmsym

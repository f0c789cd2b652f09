/*
 * Builds texts from a source view for use outside it: an editor's arguments, the word at a column,
 * the type and value of a C expression, and a mixed listing of a whole file. The word and tip
 * functions return an empty string when there is nothing to show. The listing works through the
 * model's own mixed buffer, refilling it part by part and collecting the rows in memory, then has
 * the model rebuild its lines before the file is written.
 */
#include "host/srcwin/source_view_tools.h"

#include "host/frame/idelink/editor_command.h"
#include "core/expr/parse_in_scope.h"
#include "core/symbols/native_path.h"
#include "host/srcwin/source_view_model.h"
#include "platform/system/atomic_file_write.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace qel::srcwin {

namespace {

constexpr std::int32_t kCLevelService = 276;
constexpr std::size_t kWorkBuffer = 16 * 1024;

// Gives exactly width bytes, cutting longer text and padding shorter text with blanks, so the
// listing's columns line up.
std::string fit(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

}  // namespace

std::vector<std::string> EditorArguments(const std::string& parameters, const std::string& file, std::int32_t line,
                                         std::int32_t column) {
    std::vector<std::string> words = qel::host::idelink::splitWords(parameters);
    for (std::string& word : words) {
        std::string out;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                out += word[i];
                continue;
            }
            switch (word[i + 1]) {
            case 'f': case 'F': out += file; ++i; break;
            case 'l': case 'L': out += std::to_string(line); ++i; break;
            case 'c': case 'C': out += std::to_string(column); ++i; break;
            // Only the "%" is consumed here, so "%%f" gives a "%" followed by the file name.
            default: out += '%'; break;  // the next character is read normally
            }
        }
        word = out;
    }
    return words;
}

std::string WordAt(const std::string& text, std::int32_t column) {
    if (column < 0 || std::size_t(column) >= text.size() || !wordCharacter(text[std::size_t(column)])) return {};
    std::size_t first = std::size_t(column);
    while (first > 0 && wordCharacter(text[first - 1])) --first;
    std::size_t last = std::size_t(column);
    while (last + 1 < text.size() && wordCharacter(text[last + 1])) ++last;
    return text.substr(first, last - first + 1);
}

// Parses the expression into a node, generates an answer from it and prints that; a missing core
// function or a failed step gives an empty text. Every return after the node is declared releases
// it first.
std::string CWatchTipText(const qel::host::CoreFunctions& core, const std::string& expression, std::uint32_t scope) {
    if (expression.empty() || !core.IN1_Get_service_info || core.IN1_Get_service_info(kCLevelService) == 0) return {};
    if (!core.CEXP_Get_Symbol_Node || !core.CEXP_Gen_Tree || !core.CEXP_Print_Watch_DATA_SCRI) return {};
    Symbol_Node_tag* node = nullptr;
    const auto release = [&core, &node] {
        if (node && core.CEXP_Delete_Symbol_Node) core.CEXP_Delete_Symbol_Node(node);
    };
    // A failed parse may still have set node, so it is released on this path as well.
    if (!qel::core::expr::parseInScope(core, expression.c_str(), scope, &node)) {
        release();
        return {};
    }
    ANSWER_tag* answer = core.CEXP_Gen_Tree(node, scope);
    if (!answer) {
        release();
        return {};
    }
    auto type = std::make_unique<char[]>(kWorkBuffer);
    auto value = std::make_unique<char[]>(kWorkBuffer);
    auto work = std::make_unique<char[]>(kWorkBuffer);
    const std::int32_t printed = core.CEXP_Print_Watch_DATA_SCRI(answer, type.get(), value.get(), work.get(), RADIX_DEC);
    // Released only after printing, since the answer was generated from this node.
    release();
    // Both buffers are terminated at their last byte, so building the strings below cannot run
    // past them.
    type[kWorkBuffer - 1] = '\0';
    value[kWorkBuffer - 1] = '\0';
    if (printed != 1) return {};
    return " (" + std::string(type.get()) + ") " + expression + " = " + std::string(value.get()) + " ";
}

int WriteMixListing(SourceViewModel& model, const std::string& path, int addressDigits) {
    const std::size_t width = std::size_t(std::clamp(addressDigits, 1, 8));
    std::string listing = qel::core::toNativePath(model.file().GetFilename()) + "\n\n";
    const auto row = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                         const std::string& e) {
        listing.append(a).append("  ").append(b).append("  ").append(c).append("  ").append(d).append("  ");
        listing.append(e).append(" \n");
    };
    row(fit("Line", 6), fit("Addr", width), fit("Objcode", 14), fit("Label", 10), "Source/Mnemonic");
    const std::int32_t count = model.file().GetFileMaxLine();
    auto& mix = model.mix();
    for (std::int32_t s = 1; s <= count;) {
        // Each pass refills the buffer from line s on, writes the lines up to e and continues at e
        // + 1.
        model.CreateMix(s, count - s + 1, 1);
        std::int32_t e = std::min<std::int32_t>(std::int32_t(mix.GetLastLine()), count);
        // A full buffer may have cut its last line's instructions short.
        if (mix.GetCount() >= CMixMode::kMaxLines && e > s) --e;
        // Keeps e from falling below s, so that each pass moves on by at least one line; otherwise
        // the loop could repeat the same line without end.
        e = std::max(e, s);
        std::int32_t p = 0;
        if (mix.LineToBuffPos(std::uint32_t(s), &p)) {
            for (std::uint32_t line = 0; mix.BuffPosToLine(p, &line) && std::int32_t(line) <= e; ++p) {
                if (line != 0) {
                    char number[16];
                    std::snprintf(number, sizeof number, "%05lu:", static_cast<unsigned long>(line));
                    row(number, std::string(width, ' '), std::string(14, ' '), std::string(10, ' '), mix.GetText(p));
                } else {
                    std::uint32_t address = 0;
                    mix.BuffPosToAddr(p, &address);
                    char text[16];
                    std::snprintf(text, sizeof text, "%0*X", int(width), address);
                    row(std::string(6, ' '), text, fit(mix.GetCode(p), 14), fit(mix.GetLabel(p), 10), mix.GetText(p));
                }
            }
        }
        s = e + 1;
    }
    model.RebuildMix();
    return qel::system::replaceFileContents(path, listing);
}

}  // namespace qel::srcwin

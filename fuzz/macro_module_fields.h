// The macro module reader's table of fields, read off a valid module: the
// header's load address and section offsets, and every number of the
// sections that counts, measures or indexes (the image's byte count, each
// section's and list's entry count, each name's length, each type chain's
// item count, item kind and array length). Each has its bound: an offset
// the file's size, the image's count and every length the bytes left after
// it, a name's length also the longest name the tables hold, a count its
// own value (one past reads an entry more) and the entries that could lie
// in the bytes left, a kind the highest kind there is, an array's length its
// own value. Values the reader
// keeps as they are (addresses, triples) are no fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "addins/macro/engine/macro_machine.h"
#include "addins/macro/engine/macro_symbols.h"
#include "addins/macro/engine/module_reader.h"
#include "fuzz/field_edges.h"

namespace qel::fuzz {

namespace macro_fields {

// What the reader takes as an entry's least size and its highest item kind.
inline constexpr std::uint64_t kMinimumEntry = 2;
inline constexpr std::uint64_t kHighestKind = 5;

// Walks a module the reader accepts, noting each field where it lies.
class Walk {
public:
    Walk(std::span<const std::uint8_t> file, FieldTable& fields) : file_(file), fields_(fields) {}

    void at(std::uint64_t offset) { at_ = offset; }

    // A number; nothing is noted for a value the reader keeps as it is.
    std::uint32_t value() { return take(nullptr, {}); }
    // A number that counts entries of at least `least` bytes.
    std::uint32_t count(const std::string& name, std::uint64_t least) {
        const std::size_t where = at_;
        const std::uint32_t n = take(&name, {});
        const std::uint64_t left = file_.size() > at_ ? file_.size() - at_ : 0;
        note(name + "-fit", where, left / least);
        return n;
    }
    // A number of bytes that follow it.
    std::uint32_t length(const std::string& name) {
        const std::size_t where = at_;
        const std::uint32_t n = take(nullptr, {});
        note(name, where, file_.size() > at_ ? file_.size() - at_ : 0);
        return n;
    }
    // A name: its marker, its length against the bytes left and the longest
    // the reader takes, and its text.
    void text(const std::string& name, std::uint64_t longest) {
        if (at_ >= file_.size()) return;
        ++at_;
        const std::size_t where = at_;
        const std::uint32_t n = length(name + "-length");
        note(name + "-longest", where, longest);
        at_ += n;
    }
    // A number with a bound of its own; without one, valid at its value.
    std::uint32_t bounded(const std::string& name, std::optional<std::uint64_t> bound = {}) {
        return take(&name, bound);
    }

private:
    // Reads the number at the walk's place; notes it when named, with its
    // own value as its bound unless one is given.
    std::uint32_t take(const std::string* name, std::optional<std::uint64_t> bound) {
        if (at_ >= file_.size()) return 0;
        const std::size_t where = at_;
        const std::size_t bytes = file_[at_] & 0x0F;
        if (bytes > 4 || at_ + 1 + bytes > file_.size()) {
            at_ = file_.size();
            return 0;
        }
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < bytes; ++i) n |= std::uint32_t(file_[at_ + 1 + i]) << (8 * i);
        at_ += 1 + bytes;
        if (name) note(*name, where, bound.value_or(n));
        return n;
    }
    void note(const std::string& name, std::size_t where, std::uint64_t bound) {
        const std::size_t width = 1 + (file_[where] & 0x0F);
        fields_.push_back({name, where, width, Encoding::MacroNumber, bound});
    }

    std::span<const std::uint8_t> file_;
    FieldTable& fields_;
    std::size_t at_ = 0;
};

inline void typeChain(Walk& walk, const std::string& name) {
    const std::uint32_t items = walk.count(name + "-items", 1);
    for (std::uint32_t k = 0; k < items; ++k) {
        const std::string item = name + "-item" + std::to_string(k);
        if (walk.bounded(item + "-kind", kHighestKind) == kHighestKind) walk.bounded(item + "-elements");
    }
}

}  // namespace macro_fields

// The fields of a module the reader loads whole.
inline FieldTable macroModuleFields(std::span<const std::uint8_t> file) {
    using namespace macro_fields;
    FieldTable fields;
    if (file.size() < qel::macro::kHeaderWords * 4) return fields;
    const auto word = [&](std::size_t i) {
        std::uint32_t w = 0;
        for (std::size_t b = 0; b < 4; ++b) w |= std::uint32_t(file[4 * i + b]) << (8 * b);
        return w;
    };
    Walk walk(file, fields);
    walk.at(word(2));
    const std::uint32_t image = walk.length("image-count");
    // The image must fit below the end of memory.
    fields.push_back({"load-address", 4, 4, Encoding::Little, qel::macro::kMemorySize - image});
    const char* const names[] = {"", "", "image", "triples", "functions", "", "", "pairs", "globals", "locals"};
    for (const std::size_t i : {2, 3, 4, 7, 8, 9})
        fields.push_back({std::string(names[i]) + "-offset", 4 * i, 4, Encoding::Little, file.size()});

    walk.at(word(3));
    for (std::uint32_t i = 0, n = walk.count("triples", kMinimumEntry); i < n; ++i) {
        walk.text("triple" + std::to_string(i), qel::macro::kShortNameLength);
        for (int v = 0; v < 3; ++v) walk.value();
    }
    walk.at(word(4));
    for (std::uint32_t i = 0, n = walk.count("functions", kMinimumEntry); i < n; ++i) {
        walk.text("function" + std::to_string(i), qel::macro::kShortNameLength);
        walk.value();
        walk.value();
    }
    walk.at(word(7));
    for (std::uint32_t i = 0, n = walk.count("pair-lists", kMinimumEntry); i < n; ++i) {
        const std::string list = "pair-list" + std::to_string(i);
        walk.text(list, qel::macro::kPairNameLength);
        for (std::uint32_t k = 0, m = walk.count(list + "-pairs", kMinimumEntry); k < m; ++k) {
            walk.value();
            walk.value();
        }
    }
    walk.at(word(8));
    for (std::uint32_t i = 0, n = walk.count("globals", kMinimumEntry); i < n; ++i) {
        const std::string global = "global" + std::to_string(i);
        walk.text(global, qel::macro::kShortNameLength);
        walk.value();
        typeChain(walk, global);
    }
    walk.at(word(9));
    for (std::uint32_t i = 0, n = walk.count("local-functions", kMinimumEntry); i < n; ++i) {
        const std::string function = "local-function" + std::to_string(i);
        walk.text(function, qel::macro::kShortNameLength);
        for (std::uint32_t k = 0, m = walk.count(function + "-variables", kMinimumEntry); k < m; ++k) {
            const std::string variable = function + "-variable" + std::to_string(k);
            walk.text(variable, qel::macro::kShortNameLength);
            walk.value();
            typeChain(walk, variable);
        }
    }
    return fields;
}

}  // namespace qel::fuzz

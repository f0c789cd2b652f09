// One row of the C-level variable windows and the list of one window kind.
// A list is flat: a row's expansion children follow it directly, one level
// deeper, so drawing, scrolling and saving walk it in order.
#pragma once

#include "core/api/cexp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVType;

namespace qel::host {

// Which list a window shows; also the evaluator's mode argument.
enum CwatchKind : std::int32_t {
    kCwatchWatch = 0,
    kCwatchGlobal = 1,
    kCwatchFileLocal = 2,
    kCwatchLocal = 3,
};
inline constexpr int kCwatchKinds = 4;

// 0 leaf, 1 collapsed ("+"), 2 expanded ("-").
enum class CwatchExpand : std::uint8_t { Leaf = 0, Collapsed = 1, Expanded = 2 };

// The parsed form of a row's expression, freed through the table's entry
// point that made it.
class ParsedExpression {
public:
    using Deleter = void (*)(Symbol_Node_tag*);
    ParsedExpression() = default;
    ParsedExpression(Symbol_Node_tag* chain, Deleter deleter) : chain_(chain), deleter_(deleter) {}
    ParsedExpression(ParsedExpression&& other) noexcept { swap(other); }
    ParsedExpression& operator=(ParsedExpression&& other) noexcept {
        ParsedExpression gone(std::move(other));
        swap(gone);
        return *this;
    }
    ParsedExpression(const ParsedExpression&) = delete;
    ParsedExpression& operator=(const ParsedExpression&) = delete;
    ~ParsedExpression() {
        if (chain_ && deleter_) deleter_(chain_);
    }
    Symbol_Node_tag* get() const { return chain_; }
    explicit operator bool() const { return chain_ != nullptr; }

private:
    void swap(ParsedExpression& other) noexcept {
        std::swap(chain_, other.chain_);
        std::swap(deleter_, other.deleter_);
    }
    Symbol_Node_tag* chain_ = nullptr;
    Deleter deleter_ = nullptr;
};

struct CwatchItem {
    // "(type) name = " for an evaluated row, the bare class name for a base
    // class row.
    std::string label;
    // What is evaluated, saved, sorted, searched, dragged and passed on.
    std::string expression;
    std::string displayName;
    // Shared with an evaluation under way: its reads of the target let
    // events through, and a Delete among them takes the row, not the
    // expression the evaluator is still walking.
    std::shared_ptr<const ParsedExpression> parsed;
    std::int32_t kind = kCwatchWatch;
    std::int32_t level = 0;
    CwatchExpand expandState = CwatchExpand::Leaf;
    bool selected = false;
    bool settable = false;
    // A base-class part of a structure: never evaluated, its expression
    // ends in "::".
    bool baseClass = false;
    // The last result's type (typedefs resolved once expanded); the
    // database's record.
    const CVType* type = nullptr;
    std::int32_t answerKind = 0;
    // An array's element count less 1; -1 for an array without a count.
    std::int32_t lastIndex = 0;
    Radix radix = RADIX_DEC;
    // RAM-monitor access of the value: 0 none, 1 write, 2 read.
    std::int32_t ramStatus = 0;
    std::string value;

    bool root() const { return level == 0; }
};

// The rows of one window kind and where its window stands in them.
struct CwatchList {
    Radix radix = RADIX_DEC;
    std::vector<CwatchItem> items;
    // Rows above the first visible one (the vertical scroll position).
    int topIndex = 0;
    // Tick (ms) of this kind's last RAM-monitor sample.
    std::uint32_t lastSampleTick = 0;

    int count() const { return static_cast<int>(items.size()); }
    // The selected row's index; -1 when none is.
    int selectedIndex() const {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].selected) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace qel::host

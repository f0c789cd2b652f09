/*
 * Turns expression texts into the rows of the four lists and keeps their labels and values current
 * through the core's function table. A text is parsed into a chain that the row holds; evaluate
 * reads that chain from the RAM-monitor copy or the target into an Evaluated, and apply writes the
 * outcome to the row. Reading lets events through, so a list row is found again by its chain
 * afterwards, not by its index. Additions from other windows, scope filling and the watch-point
 * file all go through AddItem, while a save writes back the root rows' expressions.
 */
#include "host/datawin/cwatch/cwatch_model.h"

#include "host/datawin/asmwatch/watch_target.h"
#include "host/datawin/cwatch/cwatch_point_file.h"
#include "core/expr/parse_in_scope.h"
#include "platform/ui/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace qel::host {

namespace {

// The core's print functions get these buffers without their lengths, so the sizes have to cover
// the longest text the core writes.
constexpr std::size_t kTypeChars = 1024, kValueChars = 1024, kDetailChars = 10240;
constexpr std::int32_t kEventMemoryWritten = 1009;

}  // namespace

// The core table is held by reference and must outlive the model. The three text buffers are
// allocated once here and reused by each evaluation.
CwatchModel::CwatchModel(const CoreFunctions& core, DialogErrors errors, std::function<std::uint32_t()> clock)
    : core_(core),
      errors_(std::move(errors)),
      clock_(std::move(clock)),
      typeText_(kTypeChars),
      valueText_(kValueChars),
      detailText_(kDetailChars) {
    // Asks the core, so it has to run after core_ is bound.
    samplingPeriod = defaultSamplingPeriod();
}

std::pair<std::uint32_t, std::uint32_t> CwatchModel::statusColours(std::int32_t status) const {
    // The colours are kept READ, WRITE, NONE; status 2 is a read, 1 a write.
    if (status == 2) return {colours[0], colours[1]};
    // With the default colours, a write gives text 0x000000 on background 0x0000FF.
    if (status == 1) return {colours[2], colours[3]};
    // Any other status, not just 0, is drawn as no access.
    return {colours[4], colours[5]};
}

std::int32_t CwatchModel::defaultSamplingPeriod() const {
    return WatchTarget(core_).serviceInfo(kServiceSlowSampling) == 1 ? kSlowPeriod : kDefaultPeriod;
}

// A digit count outside 1 to 8 becomes 8, which is enough for any 32-bit address.
std::int32_t CwatchModel::addressDigits() const {
    const std::int32_t digits = WatchTarget(core_).addressDigits();
    return digits > 0 && digits <= 8 ? digits : 8;
}

std::string CwatchModel::formatAddress(std::uint32_t address) const {
    char text[16];
    // The digit count is a minimum width: with 4 digits, 0x1F becomes "001F", while 0x12345 still
    // prints all five digits.
    std::snprintf(text, sizeof text, "%0*X", static_cast<int>(addressDigits()), address);
    return text;
}

void CwatchModel::updatePC() {
    std::uint32_t pc = 0;
    // When the read fails, the last known program counter stays in the cache.
    if (core_.IN1_Get_PC && core_.IN1_Get_PC(&pc) == 1) cachedPC = pc;
}

std::uint32_t CwatchModel::position() const {
    std::uint32_t address = 0, frameBase = 0;
    // A nonzero return means a call frame is chosen; its frame base is not needed here.
    if (core_.CEXP_Get_UpDown_Addr && core_.CEXP_Get_UpDown_Addr(&address, &frameBase) != 0) return address;
    return cachedPC;
}

void CwatchModel::setError(int number, const std::string& text) const {
    if (core_.ERR_SetErrID) core_.ERR_SetErrID(static_cast<std::uint32_t>(number));
    // Without a text, the one set earlier is left in place; only the number changes.
    if (!text.empty() && core_.ERR_SetErrstr) core_.ERR_SetErrstr(0, text.c_str());
}

// ---- evaluation -----------------------------------------------------------

void CwatchModel::noteAnswer(Evaluated& result, const ANSWER_tag* answer) {
    // A null answer leaves the remaining fields at their defaults, and apply then keeps the row's
    // type and expansion state.
    result.answered = answer != nullptr;
    if (!answer) return;
    result.answerKind = answer->kind;
    result.type = answer->type;
    result.assignable = answer->in_memory == 1;
}

// Tries the RAM-monitor copy first where that is allowed, then the target. Nothing is written to
// the row, so a failure costs the caller no data. An empty result means there was no parsed chain,
// a core function was absent or the print did not return 1.
std::optional<CwatchModel::Evaluated> CwatchModel::evaluate(const CwatchItem& item, bool ramOnly) const {
    // The reads below let events through, which may remove the row: what is
    // needed of it is taken first, its expression held until the answer is
    // printed.
    const std::shared_ptr<const ParsedExpression> parsed = item.parsed;
    const std::int32_t kind = item.kind;
    const Radix radix = item.radix;
    if (!parsed || !*parsed) return std::nullopt;
    const std::uint32_t at = position();
    Evaluated result;
    // Locals skip the RAM-monitor copy unless the caller insists on it with ramOnly.
    if (ramOnly || (ramMonitorEnabled && kind != kCwatchLocal)) {
        if (core_.CEXP_Gen_Tree_RRAM && core_.CEXP_Print_Watch_DATA_QDB_RRAM) {
            ANSWER_tag* answer = core_.CEXP_Gen_Tree_RRAM(parsed->get(), kind, at);
            std::int32_t status = 0;
            noteAnswer(result, answer);
            if (answer && core_.CEXP_Print_Watch_DATA_QDB_RRAM(answer, typeText_.data(), valueText_.data(),
                                                               detailText_.data(), radix, &status) == 1) {
                result.typeText = typeText_.data();
                result.value = valueText_.data();
                result.status = status;
                return result;
            }
        }
        // A RAM-only refresh must not fall through to a target read.
        if (ramOnly) return std::nullopt;
    }
    if (!core_.CEXP_Gen_TreeWithMode || !core_.CEXP_Print_Watch_DATA_QDB) return std::nullopt;
    ANSWER_tag* answer = core_.CEXP_Gen_TreeWithMode(parsed->get(), kind, at);
    // Drops what a failed RAM attempt noted, so that its type or kind cannot mix with the target's
    // answer.
    result = Evaluated{};
    noteAnswer(result, answer);
    // The print is called even for a null answer, and its return value alone decides success. The
    // status stays 0 on this path.
    if (core_.CEXP_Print_Watch_DATA_QDB(answer, typeText_.data(), valueText_.data(), detailText_.data(), radix) != 1)
        return std::nullopt;
    result.typeText = typeText_.data();
    result.value = valueText_.data();
    return result;
}

// Writes a successful evaluation into the row. It raises settable but does not clear it first, so
// the full-read callers reset it beforehand; a RAM-only refresh keeps the earlier setting.
void CwatchModel::apply(CwatchItem& item, const Evaluated& result, bool ramOnly) {
    // Kinds 0 and 7 bring no usable type: the row keeps its old one, but its label and value below
    // are still replaced.
    if (result.answered && result.answerKind != 0 && result.answerKind != 7 && result.type) {
        if (result.assignable) item.settable = true;
        item.type = result.type;
        // A count past what an int32 holds is cut, not wrapped: past
        // element 2^31-1 there is nothing an index can reach.
        item.lastIndex = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t(item.type->GetCount()) - 1, std::numeric_limits<std::int32_t>::max()));
        item.answerKind = result.answerKind;
        const std::uint32_t kind = item.type->GetKind();
        const bool expandable = kind == TypeKind::kStructure || kind == TypeKind::kUnion ||
                                kind == TypeKind::kArray || kind == TypeKind::kClass ||
                                kind == TypeKind::kPointer || kind == TypeKind::kPointerToMember;
        // Only a leaf is promoted, so a refresh does not fold up a row that is already expanded.
        // Kind 4, an address value, gets no "+".
        if (result.answerKind != 4 && expandable && item.expandState == CwatchExpand::Leaf)
            item.expandState = CwatchExpand::Collapsed;
        if (!ramOnly && kind == TypeKind::kArray) {
            // An element of a computed address, or an array whose size is
            // unknown, has no elements to list.
            bool computed = item.displayName.find('+') != std::string::npos;
            // Each "-" is checked for being part of "->": "p->a" is not computed, while in
            // "p->a-1" the second "-" makes it so.
            for (std::size_t at = item.displayName.find('-'); !computed && at != std::string::npos;
                 at = item.displayName.find('-', at + 1))
                computed = item.displayName.compare(at, 2, "->") != 0;
            if (computed || item.lastIndex < 0) item.expandState = CwatchExpand::Leaf;
        }
    }
    // Has to follow the block above, which may just have set settable for an answer in memory.
    if (result.answered && (result.answerKind == 5 || result.answerKind == 6)) item.settable = false;
    item.ramStatus = result.status;
    item.label = "(" + result.typeText + ") " + item.displayName + " = ";
    item.value = result.value;
}

// For a row held outside the lists, which events cannot move. On failure the old label and value
// stay, but the row is no longer settable.
bool CwatchModel::EvaluateItem(CwatchItem& item) {
    item.settable = false;
    const auto result = evaluate(item, false);
    if (!result) return false;
    apply(item, *result, false);
    return true;
}

// Returns the row's index after the read, or -1 when the index is out of range or the row has
// gone. A row without a parsed chain, such as a base class row, returns its index unread.
int CwatchModel::readRow(int kind, int index, bool ramOnly) {
    CwatchList& rows = list(kind);
    if (index < 0 || index >= rows.count()) return -1;
    // Holding the chain keeps its address from being reused during the read, so comparing pointers
    // afterwards cannot match a newer row.
    const std::shared_ptr<const ParsedExpression> parsed = rows.items[std::size_t(index)].parsed;
    if (!parsed) return index;
    if (!ramOnly) rows.items[std::size_t(index)].settable = false;
    const auto result = evaluate(rows.items[std::size_t(index)], ramOnly);
    // The evaluation read the target, whose wait lets events through: the
    // rows may have been deleted, added, sorted or expanded under it.
    const auto row = std::find_if(rows.items.begin(), rows.items.end(),
                                  [&](const CwatchItem& item) { return item.parsed == parsed; });
    if (row == rows.items.end()) return -1;
    if (result) apply(*row, *result, ramOnly);
    return static_cast<int>(row - rows.items.begin());
}

void CwatchModel::EvaluateRow(int kind, int index) { readRow(kind, index, false); }

void CwatchModel::refreshRows(int kind, int visibleLines, bool ramOnly) {
    CwatchList& rows = list(kind);
    // The bounds are taken afresh on each pass, because a read may change both the row count and
    // the scroll position. Base class rows count as visible lines.
    for (int i = rows.topIndex; i < std::min(rows.count(), rows.topIndex + std::max(visibleLines, 0));) {
        if (rows.items[std::size_t(i)].baseClass) {
            ++i;
            continue;
        }
        // On from the row read, or, where it went, from the row now in its place.
        const int read = readRow(kind, i, ramOnly);
        // If row 5 was moved to 3 during its read, the walk goes on at 4.
        i = read >= 0 ? read + 1 : i;
    }
}

void CwatchModel::RefreshVisible(int kind, int visibleLines) { refreshRows(kind, visibleLines, false); }

void CwatchModel::RefreshVisibleRam(int kind, int visibleLines) { refreshRows(kind, visibleLines, true); }

// ---- rows -----------------------------------------------------------------

bool CwatchModel::parse(const std::string& text, CwatchItem& item) const {
    // Any "=" is refused, even in "a==b", so that adding or refreshing a row cannot assign to the
    // target.
    if (text.find('=') != std::string::npos || !core_.CEXP_Get_Symbol_Node) return false;
    Symbol_Node_tag* chain = nullptr;
    if (!qel::core::expr::parseInScope(core_, text.c_str(), position(), &chain)) {
        // A failed parse may still leave a chain behind, which no row will own.
        if (chain && core_.CEXP_Delete_Symbol_Node) core_.CEXP_Delete_Symbol_Node(chain);
        return false;
    }
    item.parsed = std::make_shared<const ParsedExpression>(chain, core_.CEXP_Delete_Symbol_Node);
    return true;
}

bool CwatchModel::AddItem(const std::string& text, int kind) {
    CwatchList& rows = list(kind);
    CwatchItem item;
    item.kind = kind;
    item.radix = rows.radix;
    bool added = parse(text, item);
    if (added) {
        item.displayName = text;
        item.expression = text;
        // A watch row is evaluated before it enters the list. A failure with any other error, such
        // as one for a busy target, still adds it, to be evaluated at a later refresh.
        if (kind == kCwatchWatch && !EvaluateItem(item)) {
            const std::uint32_t error = core_.ERR_GetErrID ? core_.ERR_GetErrID() : 0;
            added = error != kErrorIllegalExpression && error != kErrorAssigned;
        }
    }
    if (!added) {
        setError(kErrorIllegalExpression);
        return false;
    }
    rows.items.push_back(std::move(item));
    return true;
}

// Returns true only on a definite answer; whatever cannot be parsed or evaluated now counts as
// "maybe a pointer" and is left for AddItem to judge.
bool CwatchModel::evaluatesToNoPointer(const std::string& text) const {
    CwatchItem probe;
    if (!parse(text, probe)) return false;
    if (!core_.CEXP_Gen_TreeWithMode) return false;
    const ANSWER_tag* answer = core_.CEXP_Gen_TreeWithMode(probe.parsed->get(), kCwatchWatch, position());
    // Not evaluated here (not in scope, the target busy): the row may
    // evaluate later, where it is.
    if (!answer || answer->kind == 0 || answer->kind == 7) return false;
    // An address value ("&x") is followed by "*" whatever its type.
    if (answer->kind == 4) return false;
    const CVType* type = resolve(answer->type);
    const std::uint32_t kind = type ? type->GetKind() : TypeKind::kOther;
    return kind != TypeKind::kPointer && kind != TypeKind::kPointerToMember && kind != TypeKind::kArray;
}

bool CwatchModel::AddPointerItem(const std::string& text) {
    if (evaluatesToNoPointer(text)) {
        errors_.numberWithDetail(kErrorNotAnAddress, text + " is not a pointer.");
        return false;
    }
    // The parentheses make the "*" cover the whole text: "p+1" becomes "*(p+1)", not "*p+1".
    if (AddItem("*(" + text + ")", kCwatchWatch)) return true;
    errors_.current();
    return false;
}

// The list's radix survives, so rows added next are shown in it.
void CwatchModel::ClearList(int kind) {
    CwatchList& rows = list(kind);
    rows.items.clear();
    rows.topIndex = 0;
}

// Takes out this one row; children of an expanded row would stay behind under the row above, so
// collapse it first.
void CwatchModel::RemoveItem(int kind, int index) {
    CwatchList& rows = list(kind);
    if (index < 0 || index >= rows.count()) return;
    // Keeps the same rows in view: with topIndex 5, removing row 2 gives 4.
    if (index <= rows.topIndex && rows.topIndex > 0) --rows.topIndex;
    rows.items.erase(rows.items.begin() + index);
}

// Assigns by evaluating "expression=value", for example "a.b=5". The text is parsed here directly,
// because parse refuses any "=". The row must be selected, and its shown value is not updated
// here.
bool CwatchModel::SetItemValue(const std::string& value, int index, int kind) {
    CwatchList& rows = list(kind);
    if (index < 0 || index >= rows.count() || !rows.items[std::size_t(index)].selected) {
        setError(kErrorNoSymbol);
        return false;
    }
    // The assignment reads the target, whose wait lets events through: the
    // row may go meanwhile.
    const Radix radix = rows.items[std::size_t(index)].radix;
    Symbol_Node_tag* chain = nullptr;
    const std::string text = rows.items[std::size_t(index)].expression + "=" + value;
    if (!qel::core::expr::parseInScope(core_, text.c_str(), position(), &chain)) {
        if (chain && core_.CEXP_Delete_Symbol_Node) core_.CEXP_Delete_Symbol_Node(chain);
        return false;
    }
    const ParsedExpression parsed(chain, core_.CEXP_Delete_Symbol_Node);
    // Clears the error first, since a leftover 6403 would be taken for success below.
    setError(0);
    ANSWER_tag* answer = core_.CEXP_Gen_TreeWithMode ? core_.CEXP_Gen_TreeWithMode(chain, kind, position()) : nullptr;
    if (!answer) return false;
    if (core_.CEXP_Print_Watch_DATA_QDB)
        core_.CEXP_Print_Watch_DATA_QDB(answer, typeText_.data(), valueText_.data(), detailText_.data(), radix);
    // The core reports a completed assignment as error 6403; anything else counts as a failure.
    // AddItem refuses a row on that same number.
    if ((core_.ERR_GetErrID ? core_.ERR_GetErrID() : 0) != kErrorAssigned) {
        setError(kErrorIllegal);
        return false;
    }
    if (core_.EVT_Happen) core_.EVT_Happen(kEventMemoryWritten);
    return true;
}

Radix CwatchModel::nextRadix(Radix radix) {
    switch (radix) {
    case RADIX_HEX: return RADIX_BIN;
    case RADIX_BIN: return RADIX_DEC;
    // Decimal, and any radix not named above, goes to hexadecimal.
    default: return RADIX_HEX;
    }
}

void CwatchModel::CycleListRadix(int kind) {
    CwatchList& rows = list(kind);
    rows.radix = nextRadix(rows.radix);
    // Rows with a radix of their own are brought into line too. The value texts change at the next
    // evaluation.
    for (auto& item : rows.items) item.radix = rows.radix;
}

std::string CwatchModel::displayedLabel(const CwatchItem& item, bool hideTypes) {
    if (!hideTypes || item.baseClass || item.label.empty() || item.label[0] != '(') return item.label;
    int depth = 0;
    // Counts parentheses to find the one closing the type: "(int (*)(int)) fp = " yields "fp = ",
    // where stopping at the first ")" would cut inside the type. An unbalanced label is returned
    // whole.
    for (std::size_t i = 0; i < item.label.size(); ++i) {
        if (item.label[i] == '(') ++depth;
        else if (item.label[i] == ')' && --depth == 0) {
            std::size_t rest = i + 1;
            if (rest < item.label.size() && item.label[rest] == ' ') ++rest;
            return item.label.substr(rest);
        }
    }
    return item.label;
}

void CwatchModel::FillFromScope(int kind, eScope scope) {
    // The old rows go even when there is no database to refill from.
    ClearList(kind);
    CCppDB* db = core_.GetCppDB ? core_.GetCppDB() : nullptr;
    if (!db) return;
    // Names first: parsing may use the database, whose variable walk is
    // one shared position.
    std::vector<std::string> names;
    for (const CVVariable* v = db->FirstVari(scope); v; v = db->NextVari()) {
        const char* name = v->GetName();
        if (name && *name) names.emplace_back(name);
    }
    // A name that does not parse is left out, and the others are still added.
    for (const auto& name : names) AddItem(name, kind);
}

// ---- the C watch's entry points -------------------------------------------

int CwatchModel::addToCwatch(const std::string& text, bool pointer) {
    if (!cwatchOpen() && openCwatch_) openCwatch_();
    // The open mask decides, not the hook's return value.
    if (!cwatchOpen()) return 0;
    // The longest text accepted is 255 characters.
    if (text.size() >= kCwatchExpressionLimit) {
        errors_.number(kErrorExpressionTooLong);
        return 0;
    }
    if (pointer) {
        // AddPointerItem shows its own refusal, so no error is shown here a second time.
        if (!AddPointerItem(text)) return 0;
    } else if (!AddItem(text, kCwatchWatch)) {
        errors_.current();
        return 0;
    }
    broadcast(1202);
    return 1;
}

int CwatchModel::AddCWatch(const std::string& text) { return addToCwatch(text, false); }

int CwatchModel::AddCWatchPointer(const std::string& text) { return addToCwatch(text, true); }

// ---- the watch-point file -------------------------------------------------

std::string CwatchModel::watchPointPath() const { return watchPointPath_ ? watchPointPath_() : std::string(); }

void CwatchModel::LoadWatchPoints(const std::string& file) {
    // The list is emptied before the file is looked at, so an empty path or an absent file leaves
    // no rows.
    ClearList(kCwatchWatch);
    if (file.empty()) return;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        kept_.forget(file);
        return;
    }
    using Place = NumberedKey::Place;
    KeptEntries kept;
    UnloadedEntries unloaded;
    for (const auto& entry : CwatchPointFile::read(file)) {
        if (entry.place == Place::Repeated) {
            // A repeated key is reported but not kept for writing back.
            unloaded.addRepeated(entry.key);
            continue;
        }
        std::string reason;
        // The order matters: AddItem comes last, so an entry with a bad or uncounted key is not
        // added as a row.
        if (entry.place == Place::Unnumbered)
            reason = "keys that name no C watch point";
        else if (entry.place == Place::AfterGap)
            reason = "after a missing key number";
        else if (entry.uncounted)
            reason = std::string("not counted by \"") + kCwatchPointCount + "\"";
        else if (!AddItem(entry.value, kCwatchWatch))
            reason = "could not be added";
        if (reason.empty()) continue;
        kept.keep({entry.key, entry.value, entry.place, entry.stored});
        unloaded.add(entry.key, reason);
    }
    // Replaces what an earlier load kept for this file, even when nothing is kept now.
    kept_.set(file, std::move(kept));
    // firstTelling is asked only when there is something to report, so a load without problems
    // does not use it up.
    if (unloaded.empty() || !kept_.firstTelling(file)) return;
    ui::uiServices().messageBox(unloaded.message("C watch points", file), "C Watch Window", ui::Buttons::Ok,
                                ui::Icon::Warning);
}

void CwatchModel::SaveWatchPoints(const std::string& file) {
    if (file.empty()) return;
    std::vector<std::string> values;
    // Expansion children are skipped, since expanding their root makes them again.
    for (const auto& item : list(kCwatchWatch).items)
        if (item.root()) values.push_back(item.expression);
    std::vector<std::string> leftOut;
    // One message per save: a save that failed wrote none of the rows.
    if (const auto written = CwatchPointFile::write(file, values, kept_.of(file).texts, &leftOut); !written)
        errors_.numberWithDetail(kErrorCwatchSaveFailed, written.failure());
    else if (!leftOut.empty())
        ui::uiServices().messageBox(leftOutMessage("C watch points", file, leftOut), "C Watch Window",
                                    ui::Buttons::Ok, ui::Icon::Warning);
}

}  // namespace qel::host

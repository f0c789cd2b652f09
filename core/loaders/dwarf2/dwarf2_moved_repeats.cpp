// Repeats laid out as their definition but at another place of their unit:
// units that include the same header but use different parts of it keep
// each type's entries alike byte for byte except where they name other
// entries (references, which count from the unit's start, and strings kept
// in .debug_str, one copy a unit where the compiler does not merge them).
// Such a repeat is found from the definition's bytes and the fields its
// shape read, without a shape of its own: every other byte is the same, each
// string the same text, each reference names the entry the definition's
// does, in the same place of a piece laid out alike in turn, and each linked
// candidate repeats the definition's. Its text would be the definition's.
#include <cstring>

#include "core/loaders/dwarf2/dwarf2_codes.h"
#include "core/loaders/dwarf2/dwarf2_shape_writer.h"
#include "core/loaders/dwarf2/dwarf2_type_sharing.h"

namespace qel::core::loaders {

namespace {

// Views of up to so many pieces check that a piece meets no entry met
// before by the places of the pieces alone.
constexpr std::size_t kFewPieces = 64;
// Definitions of one name tried for a candidate.
constexpr std::size_t kMaxMovedTries = 8;

std::uint32_t fieldWidth(std::uint32_t form) {
    switch (form) {
    case dw::form::ref1: return 1;
    case dw::form::ref2: return 2;
    default: return 4;  // ref4, ref_addr and strp
    }
}

std::uint32_t fieldValue(const std::uint8_t* at, std::uint32_t width, ByteOrder order) {
    const std::uint32_t b0 = at[0];
    if (width == 1) return b0;
    const std::uint32_t b1 = at[1];
    if (width == 2) return order == ByteOrder::Little ? (b0 | b1 << 8) : (b1 | b0 << 8);
    const std::uint32_t b2 = at[2], b3 = at[3];
    return order == ByteOrder::Little ? (b0 | b1 << 8 | b2 << 16 | b3 << 24) : (b3 | b2 << 8 | b1 << 16 | b0 << 24);
}

// The gaps between fields are mostly a few bytes.
bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    if (count > 16) return std::memcmp(a, b, count) == 0;
    for (std::size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The text at `offset` of .debug_str, or nothing past its end.
std::optional<std::string_view> debugString(std::span<const std::uint8_t> str, std::uint32_t offset) {
    if (offset >= str.size()) return std::nullopt;
    const auto* begin = str.data() + offset;
    const void* nul = std::memchr(begin, 0, str.size() - offset);
    if (!nul) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(begin),
                            static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - begin));
}

}  // namespace

void Dwarf2TypeSharing::addMovedView(const Dwarf2State& s, const Shape& shape, std::uint32_t definition) {
    Definition& d = definitions_[definition];
    for (const std::uint32_t number : d.movedViews)
        if (movedViews_[number].abbreviations == abbreviations_) return;
    if (!shape.valid || shape.pieces.empty() || shape.subtree.size() != d.ids.size() ||
        shape.referenced.size() != d.referenced.size())
        return;
    MovedView plan;
    plan.definition = definition;
    plan.abbreviations = abbreviations_;
    plan.pieces = shape.pieces;
    const auto& pieces = plan.pieces;
    const auto pieceOf = [&](std::uint32_t offset) -> std::optional<std::uint32_t> {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (offset >= pieces[i].first && offset - pieces[i].first < pieces[i].second)
                return static_cast<std::uint32_t>(i);
        return std::nullopt;
    };
    std::uint32_t bytes = 0;
    for (const auto& piece : pieces) {
        plan.pieceBytes.push_back(bytes);
        bytes += piece.second;
    }
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> skips(pieces.size());
    std::vector<std::vector<std::uint32_t>> entries(pieces.size());
    std::vector<std::uint32_t> fieldEnd(pieces.size(), 0);
    for (const Field& field : shape.fields) {
        const auto piece = pieceOf(field.at);
        if (!piece) return;
        PlacedField placed{field.kind, field.form, *piece, field.at - pieces[*piece].first, field.arg, 0};
        // A piece's fields come in the order of its bytes, apart.
        if (placed.place < fieldEnd[*piece] || placed.place + fieldWidth(field.form) > pieces[*piece].second)
            return;
        fieldEnd[*piece] = placed.place + fieldWidth(field.form);
        if (field.kind == Field::Kind::Out && field.arg >= pieces.size()) return;
        if (field.kind == Field::Kind::Back) {
            if (field.arg >= shape.visits.size()) return;
            const auto target = pieceOf(shape.visits[field.arg]);
            if (!target) return;
            placed.arg = *target;
            placed.argPlace = shape.visits[field.arg] - pieces[*target].first;
        }
        skips[*piece].emplace_back(placed.place, fieldWidth(field.form));
        plan.fields.push_back(placed);
    }
    for (const std::uint32_t entry : shape.visits) {
        const auto piece = pieceOf(entry);
        if (!piece) return;
        entries[*piece].push_back(entry - pieces[*piece].first);
    }
    for (const std::uint32_t entry : shape.referenced) {
        const auto piece = pieceOf(entry);
        if (!piece) return;
        plan.referenced.emplace_back(*piece, entry - pieces[*piece].first);
    }
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
        plan.skipsFrom.push_back(static_cast<std::uint32_t>(plan.skips.size()));
        plan.skips.insert(plan.skips.end(), skips[piece].begin(), skips[piece].end());
        plan.entriesFrom.push_back(static_cast<std::uint32_t>(plan.entryPlaces.size()));
        plan.entryPlaces.insert(plan.entryPlaces.end(), entries[piece].begin(), entries[piece].end());
    }
    plan.skipsFrom.push_back(static_cast<std::uint32_t>(plan.skips.size()));
    plan.entriesFrom.push_back(static_cast<std::uint32_t>(plan.entryPlaces.size()));
    for (const std::uint32_t entry : shape.subtree) {
        if (pieceOf(entry) != 0u) return;
        plan.subtree.push_back(entry - pieces[0].first);
    }
    // The definition's own layout reads the definition's bytes.
    plan.ownBytes = d.pieces != pieces;
    if (plan.ownBytes)
        for (const auto& [start, length] : pieces)
            plan.bytes.append(reinterpret_cast<const char*>(s.info.at(start, length).data()), length);
    const auto number = static_cast<std::uint32_t>(movedViews_.size());
    byName_[movedKey(abbreviations_, shape.name)].push_back(number);
    d.movedViews.push_back(number);
    movedViews_.push_back(std::move(plan));
}

std::string Dwarf2TypeSharing::movedKey(std::uint32_t abbreviations, std::string_view name) {
    std::string key(reinterpret_cast<const char*>(&abbreviations), sizeof abbreviations);
    key.append(name);
    return key;
}

bool Dwarf2TypeSharing::movedAlike(const Dwarf2State& s, std::uint32_t offset, std::uint32_t definition,
                                   Assumed& assumed, MovedFinds& finds) {
    if (const auto it = settled_.find(offset); it != settled_.end()) return it->second.definition == definition;
    if (const auto it = assumed.find(offset); it != assumed.end()) return it->second == definition;
    for (const std::uint32_t number : definitions_[definition].movedViews)
        if (movedViews_[number].abbreviations == abbreviations_)
            return movedViewAlike(s, offset, number, assumed, finds);
    return false;
}

bool Dwarf2TypeSharing::movedViewAlike(const Dwarf2State& s, std::uint32_t offset, std::uint32_t view,
                                       Assumed& assumed, MovedFinds& finds) {
    const MovedView& plan = movedViews_[view];
    if (const auto it = settled_.find(offset); it != settled_.end()) return it->second.definition == plan.definition;
    if (const auto it = assumed.find(offset); it != assumed.end()) return it->second == plan.definition;
    if (assumed.size() > kMaxGroup) return false;
    const MovedView& d = plan;
    const std::vector<std::uint32_t>& definitionLinks = definitions_[plan.definition].links;
    const std::string& bytes = plan.ownBytes ? plan.bytes : definitions_[plan.definition].bytes;
    const auto unit = s.info.at(s.unitOffset, s.unitEnd - s.unitOffset);
    const ByteOrder order = s.info.order();
    // The pieces' offsets go where the find keeps them, none placed yet.
    const std::size_t atFrom = movedPieces_.size();
    movedPieces_.resize(atFrom + d.pieces.size(), kNoUnit);
    const auto at = [&](std::uint32_t piece) -> std::uint32_t& { return movedPieces_[atFrom + piece]; };
    const std::size_t linksFrom = movedLinks_.size();
    movedLinks_.resize(linksFrom + definitionLinks.size(), 0);
    // Whether bytes where .. where + length - 1 hold no entry met before:
    // with few pieces, that no piece placed before overlaps them (stricter,
    // and cheaper than marking every entry); else that none of the piece's
    // entries was marked.
    const bool few = d.pieces.size() <= kFewPieces;
    if (!few) visits_->beginText();
    const auto fresh = [&](std::uint64_t where, std::uint64_t length) {
        if (!few) return true;
        for (std::uint32_t p = 0; p < d.pieces.size(); ++p)
            if (const std::uint64_t other = at(p); other != kNoUnit && where < other + d.pieces[p].second &&
                                                    other < where + length)
                return false;
        return true;
    };
    // Puts piece `piece` at `offset`: in the unit, on no entry met before,
    // the same bytes as the definition's but for its fields.
    const auto place = [&](std::uint32_t piece, std::uint64_t where) {
        const std::uint32_t length = d.pieces[piece].second;
        if (where < s.unitOffset || where + length > s.unitEnd) return false;
        const std::uint8_t* mine = unit.data() + (where - s.unitOffset);
        const auto* theirs = reinterpret_cast<const std::uint8_t*>(bytes.data()) + plan.pieceBytes[piece];
        std::uint32_t from = 0;
        for (std::uint32_t k = plan.skipsFrom[piece]; k < plan.skipsFrom[piece + 1]; ++k) {
            const auto [fieldPlace, width] = plan.skips[k];
            if (!sameBytes(mine + from, theirs + from, fieldPlace - from)) return false;
            from = fieldPlace + width;
        }
        if (!sameBytes(mine + from, theirs + from, length - from)) return false;
        if (!fresh(where, length)) return false;
        if (!few)
            for (std::uint32_t k = plan.entriesFrom[piece]; k < plan.entriesFrom[piece + 1]; ++k)
                if (!visits_->markNew(static_cast<std::uint32_t>(where + plan.entryPlaces[k]), 0)) return false;
        at(piece) = static_cast<std::uint32_t>(where);
        return true;
    };
    if (!place(0, offset)) return false;
    for (const PlacedField& field : plan.fields) {
        if (at(field.piece) == kNoUnit) return false;
        if (field.kind == Field::Kind::LeftOut) continue;
        const std::uint32_t width = fieldWidth(field.form);
        const std::uint8_t* mine = unit.data() + (at(field.piece) - s.unitOffset) + field.place;
        const std::uint32_t value = fieldValue(mine, width, order);
        if (field.kind == Field::Kind::String) {
            const auto* theirs =
                reinterpret_cast<const std::uint8_t*>(bytes.data()) + plan.pieceBytes[field.piece] + field.place;
            const auto mineText = debugString(s.str, value), theirText = debugString(s.str, fieldValue(theirs, width, order));
            if (!mineText || !theirText || *mineText != *theirText) return false;
            continue;
        }
        const std::uint64_t target = field.form == dw::form::ref_addr ? value : std::uint64_t{s.unitOffset} + value;
        if (target < s.unitOffset || target >= s.unitEnd) return false;
        switch (field.kind) {
        case Field::Kind::Out:
            if (at(field.arg) != kNoUnit || !place(field.arg, target)) return false;
            break;
        case Field::Kind::Back:
            if (at(field.arg) == kNoUnit || std::uint64_t{at(field.arg)} + field.argPlace != target) return false;
            break;
        case Field::Kind::Link:
            if (field.arg >= definitionLinks.size() || !fresh(target, 1) ||
                (!few && visits_->find(static_cast<std::uint32_t>(target)) >= 0))
                return false;
            movedLinks_[linksFrom + field.arg] = static_cast<std::uint32_t>(target);
            break;
        default: return false;
        }
    }
    for (std::uint32_t piece = 0; piece < d.pieces.size(); ++piece)
        if (at(piece) == kNoUnit) return false;
    assumed.emplace(offset, plan.definition);
    finds.push_back({offset, {view, static_cast<std::uint32_t>(atFrom)}});
    for (std::size_t i = 0; i < definitionLinks.size(); ++i)
        if (!movedAlike(s, movedLinks_[linksFrom + i], definitionLinks[i], assumed, finds)) return false;
    movedLinks_.resize(linksFrom);
    return true;
}

bool Dwarf2TypeSharing::findMoved(const Dwarf2State& s, const Dwarf2AbbrevTable& table, std::uint32_t offset) {
    const auto it = byName_.find(movedKey(abbreviations_, Dwarf2_CandidateName(s, table, *visits_, offset)));
    if (it == byName_.end()) return false;
    std::size_t tries = 0;
    for (const std::uint32_t view : it->second) {
        if (++tries > kMaxMovedTries) break;
        Assumed assumed;
        movedPending_.clear();
        movedLinks_.clear();
        const std::size_t piecesFrom = movedPieces_.size();
        if (!movedViewAlike(s, offset, view, assumed, movedPending_)) {
            movedPieces_.resize(piecesFrom);
            continue;
        }
        for (const auto& [entry, found] : assumed) settled_[entry] = {found, false, false, true};
        for (const auto& [entry, found] : movedPending_) movedFound_[entry] = found;
        return true;
    }
    return false;
}

}  // namespace qel::core::loaders

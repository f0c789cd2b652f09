/*
 * Turns a type definition's entry, its children and the entries they refer to into a text that
 * holds no reference offsets, so equal definitions at different places can give equal texts.
 * entry() decides how an offset is treated, written() emits tag, attributes and children, and
 * write() emits one value, calling entry() again for a reference. A referenced entry is written
 * out, named by its visit number if already in the text, or listed as a link if it is itself a
 * candidate. Self-contained texts are kept and copied into later shapes. An unreadable value or an
 * entry outside the unit fails the shape.
 */
#include "core/loaders/dwarf2/dwarf2_shape_writer.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "core/loaders/dwarf2/dwarf2_codes.h"

namespace qel::core::loaders {

namespace {

// The source position of a definition says nothing about what it builds.
bool leftOut(std::uint32_t attribute) {
    // A sibling value is an offset that changes with the entry's place and size, so it is left out
    // along with the source position.
    return attribute == dw::at::sibling || attribute == dw::at::decl_file || attribute == dw::at::decl_line ||
           attribute == dw::at::decl_column;
}

// One attribute's value as the text takes it.
struct Value {
    // The kind decides which of the two members counts: Reference and Number use `number`, String
    // and Block use `text`, which views the section's bytes without copying them.
    enum class Kind { Reference, String, Block, Number } kind = Kind::Number;
    std::uint32_t number = 0;  // a reference's entry offset, or a constant's bits
    std::string_view text;     // a string, or a block's bytes
};

// Writes one shape, or reads one name, and is then thrown away: the counters and the text length
// start at zero and are not reset between calls.
class ShapeWriter {
public:
    // Needs the unit's offset and end to be set in the state already. Reads go through the unit's
    // span by pos_, so they leave the section cursor's own position to the walk.
    ShapeWriter(const Dwarf2State& s, const Dwarf2AbbrevTable& table, Dwarf2ShapeVisits& visits,
                Dwarf2TypeSharing::Shape& shape)
        : table_(table), visits_(visits), shape_(shape), text_(visits.room()), str_(s.str), unitOffset_(s.unitOffset),
          unitEnd_(s.unitEnd), sectionSize_(s.info.size()), order_(s.info.order()) {
        // The reader made the unit one window of the section already.
        unit_ = s.info.at(unitOffset_, unitEnd_ - unitOffset_);
        textAt_ = text_.data();
        textRoom_ = text_.size();
    }

    // Writes the whole shape from the candidate at `offset`. The shape's text is assigned only on
    // success; after a failure the lists may hold part of the work.
    bool root(std::uint32_t offset) {
        visits_.beginText();
        if (!entry(offset, Role::Root, shape_.end)) return false;
        shape_.text.assign(textAt_, used_);
        // The candidate's own bytes become piece 0, which moves the others up by one, so the piece
        // index in each Out field follows: a field that named piece 0 now names piece 1.
        shape_.pieces.insert(shape_.pieces.begin(), {offset, shape_.end - offset});
        for (Field& field : shape_.fields)
            if (field.kind == Field::Kind::Out) ++field.arg;
        return true;
    }

    // Reads only the entry's own attributes and marks no visits. The result is empty when there is
    // no name, or when a form that cannot be read comes before it, since the length of such a
    // value is unknown.
    std::string_view name(std::uint32_t offset) {
        if (offset < unitOffset_ || offset >= unitEnd_) return {};
        const Dwarf2AbbrevEntry* abbrev = abbrevAt(offset);
        if (!abbrev) return {};
        for (const Dwarf2AttrSpec& spec : abbrev->specs) {
            Value v;
            if (!value(spec.form, v)) return {};
            if (spec.attribute == dw::at::name && v.kind == Value::Kind::String) return v.text;
        }
        return {};
    }

private:
    // Root: the candidate; Member: one of its children (members and
    // enumerators only, without children of their own); Referenced: an entry
    // an attribute names; Inner: a child of a referenced entry.
    enum class Role { Root, Member, Referenced, Inner };
    using Field = Dwarf2TypeSharing::Field;

    // The text is written into room that the texts of a load share, and
    // copied to the shape when it is whole.
    char* room(std::size_t count) {
        // Growth may move the buffer, so the cached pointer and size are renewed here, and a
        // pointer from an earlier call must not be used after a later one. Doubling keeps the
        // number of copies low.
        if (used_ + count > textRoom_) [[unlikely]] {
            text_.resize(std::max<std::size_t>(2 * text_.size(), used_ + count + 4096));
            textAt_ = text_.data();
            textRoom_ = text_.size();
        }
        char* at = textAt_ + used_;
        used_ += count;
        return at;
    }
    void put(char c) { *room(1) = c; }
    // Writes the low byte first whatever the file's byte order, and returns the place after the
    // word so that calls can be chained. 0x12345678 becomes 78 56 34 12.
    static char* wordAt(char* at, std::uint32_t v) {
        at[0] = char(v & 0xFF);
        at[1] = char((v >> 8) & 0xFF);
        at[2] = char((v >> 16) & 0xFF);
        at[3] = char(v >> 24);
        return at + 4;
    }
    // A mark and a number in five bytes; the fixed width means that no separator is needed.
    void tagged(char c, std::uint32_t v) {
        char* at = room(5);
        *at = c;
        wordAt(at + 1, v);
    }

    // The unit's bytes, read at pos_; false past the unit's end.
    bool left(std::size_t count) const { return pos_ + count <= unit_.size(); }
    bool u8(std::uint32_t& out) {
        if (!left(1)) return false;
        out = unit_[pos_++];
        return true;
    }
    bool u16(std::uint32_t& out) {
        if (!left(2)) return false;
        const std::uint32_t b0 = unit_[pos_], b1 = unit_[pos_ + 1];
        out = order_ == ByteOrder::Little ? (b0 | b1 << 8) : (b1 | b0 << 8);
        pos_ += 2;
        return true;
    }
    bool u32(std::uint32_t& out) {
        if (!left(4)) return false;
        const std::uint32_t b0 = unit_[pos_], b1 = unit_[pos_ + 1], b2 = unit_[pos_ + 2], b3 = unit_[pos_ + 3];
        out = order_ == ByteOrder::Little ? (b0 | b1 << 8 | b2 << 16 | b3 << 24) : (b3 | b2 << 8 | b1 << 16 | b0 << 24);
        pos_ += 4;
        return true;
    }
    // DWARF's variable-length numbers kept to 32 bits, as the section cursor
    // reads them.
    bool leb128(std::uint32_t& out, bool isSigned) {
        std::uint32_t value = 0;
        unsigned shift = 0;
        std::uint8_t byte = 0;
        do {
            if (!left(1)) return false;
            byte = unit_[pos_++];
            // Each byte carries seven bits, lowest first: E5 8E 26 gives 0x65 + 0x700 + 0x98000 =
            // 0x98765. Bits beyond the 32nd are dropped, but the bytes are still consumed so that
            // pos_ ends at the next value; the test also avoids a shift of 32 or more, which is
            // undefined.
            if (shift < 32) value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            shift += 7;
        } while (byte & 0x80);
        // Bit 0x40 of the last byte is the sign. The single byte 7F leaves value 0x7F and shift 7,
        // and filling the bits from 7 up gives -1. After five bytes the shift is 35 and there is
        // nothing left to fill.
        if (isSigned && shift < 32 && (byte & 0x40)) value |= ~0u << shift;
        out = value;
        return true;
    }
    // Finds a string that ends inside `bytes`; the view leaves out the terminating zero. An offset
    // past the end or a string without a zero fails.
    bool text(std::span<const std::uint8_t> bytes, std::size_t from, std::string_view& out) {
        if (from >= bytes.size()) return false;
        const auto* begin = bytes.data() + from;
        const void* nul = std::memchr(begin, 0, bytes.size() - from);
        if (!nul) return false;
        out = {reinterpret_cast<const char*>(begin),
               static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - begin)};
        return true;
    }

    // Reads a value of `form` at pos_: the forms the entry handlers read,
    // nothing else.
    bool value(std::uint32_t form, Value& out) {
        std::uint32_t n = 0;
        switch (form) {
        case dw::form::ref_addr:
        case dw::form::ref1:
        case dw::form::ref2:
        case dw::form::ref4: {
            std::uint64_t id = 0;
            if (form == dw::form::ref_addr) {
                if (!u32(n)) return false;
                id = n;
            } else {
                if (!(form == dw::form::ref1 ? u8(n) : form == dw::form::ref2 ? u16(n) : u32(n))) return false;
                // These forms count from the unit's header: in a unit at 0x100, the value 0x2D
                // names the entry at 0x12D. The sum is made in 64 bits so that it cannot wrap
                // round and pass the size test below.
                id = std::uint64_t{unitOffset_} + n;
            }
            // A reference can only name an entry of this section.
            if (id >= sectionSize_) return false;
            out.kind = Value::Kind::Reference;
            out.number = static_cast<std::uint32_t>(id);
            return true;
        }
        case dw::form::string:
            if (!text(unit_, pos_, out.text)) return false;
            // An inline string takes its terminating zero with it; strp below moves only past its
            // four-byte offset.
            pos_ += out.text.size() + 1;
            out.kind = Value::Kind::String;
            return true;
        case dw::form::strp:
            if (!u32(n) || !text(str_, n, out.text)) return false;
            out.kind = Value::Kind::String;
            return true;
        case dw::form::block1:
        case dw::form::block2:
        case dw::form::block4:
        case dw::form::block: {
            const bool read = form == dw::form::block1   ? u8(n)
                              : form == dw::form::block2 ? u16(n)
                              : form == dw::form::block4 ? u32(n)
                                                         : leb128(n, false);
            // The length is checked against the unit before the view is made, so a block cannot
            // reach beyond the unit's bytes.
            if (!read || !left(n)) return false;
            out.kind = Value::Kind::Block;
            out.text = {reinterpret_cast<const char*>(unit_.data() + pos_), n};
            pos_ += n;
            return true;
        }
        case dw::form::data1:
        case dw::form::flag: out.kind = Value::Kind::Number; return u8(out.number);
        case dw::form::data2: out.kind = Value::Kind::Number; return u16(out.number);
        case dw::form::data4:
        case dw::form::addr: out.kind = Value::Kind::Number; return u32(out.number);
        case dw::form::udata: out.kind = Value::Kind::Number; return leb128(out.number, false);
        case dw::form::sdata: out.kind = Value::Kind::Number; return leb128(out.number, true);
        default: return false;
        }
    }

    // Leaves pos_ behind the abbreviation code, at the first attribute's value. The caller must
    // have checked that the offset lies in the unit, because the subtraction is unsigned. A null
    // entry (code 0) gives nullptr like an unknown code.
    const Dwarf2AbbrevEntry* abbrevAt(std::uint32_t offset) {
        pos_ = offset - unitOffset_;
        std::uint32_t code = 0;
        if (!leb128(code, false)) return nullptr;
        return code == 0 || code >= table_.size() ? nullptr : &table_[code];
    }

    // Decides what stands in the text for the entry at `offset`. `end` is set only when the entry
    // is written out or copied from a kept piece; a step back or a link leaves it as it was.
    bool entry(std::uint32_t offset, Role role, std::uint32_t& end) {
        // Links and steps back count here too, so the limit bounds the work as well as the number
        // of entries written.
        if (++visitCount_ > kDwarf2MaxShapeVisits) return false;
        // Only entries of this unit are written out.
        if (offset < unitOffset_ || offset >= unitEnd_) return false;
        const std::int64_t seen = visits_.find(offset);
        const Dwarf2AbbrevEntry* abbrev = nullptr;
        if (role == Role::Referenced) {
            if (seen >= 0) {
                // The visit number replaces the offset and also ends cycles. For a structure whose
                // member points to itself, the structure is visit 0, the member 1 and the pointer
                // type 2; the pointer's reference then becomes B with 0.
                tagged('B', static_cast<std::uint32_t>(seen));
                ++stepsBack_;
                return true;
            }
            if (const Dwarf2ShapeVisits::Piece* piece = visits_.piece(offset)) return reuse(*piece, end);
            abbrev = abbrevAt(offset);
            if (!abbrev) return false;
            // Another candidate is not followed: its place in `links` goes into the text and its
            // offset into the list. Links are not marked as visited, so a second reference to the
            // same candidate makes a second link.
            if (Dwarf2TypeSharing::candidate(*abbrev)) {
                tagged('G', static_cast<std::uint32_t>(shape_.links.size()));
                shape_.links.push_back(offset);
                return true;
            }
        } else {
            // A child must be written in its place under its parent. One that a reference has
            // already brought into the text cannot be, and the shape fails.
            if (seen >= 0) return false;
            abbrev = abbrevAt(offset);
            if (!abbrev) return false;
        }
        if (role != Role::Referenced) return written(offset, abbrev, role, end);
        // A written-out entry that reaches no candidate and steps back to no
        // entry before it has the same text in every shape of the unit.
        const std::size_t textFrom = used_, entriesFrom = shape_.referenced.size(), piecesFrom = shape_.pieces.size(),
                          links = shape_.links.size(), fieldsFrom = shape_.fields.size();
        const std::uint32_t stepsBack = stepsBack_;
        if (!written(offset, abbrev, role, end)) return false;
        // Any step back rules the piece out, even one to an entry within it, because visit numbers
        // count from the start of the whole text and would differ in another shape.
        if (shape_.links.size() == links && stepsBack_ == stepsBack) {
            Dwarf2ShapeVisits::Piece piece;
            piece.text.assign(textAt_ + textFrom, used_ - textFrom);
            piece.entries.assign(shape_.referenced.begin() + entriesFrom, shape_.referenced.end());
            piece.pieces.assign(shape_.pieces.begin() + piecesFrom, shape_.pieces.end());
            piece.fields.assign(shape_.fields.begin() + fieldsFrom, shape_.fields.end());
            // Piece indexes are kept relative to the piece's own first one and are shifted again
            // on reuse: with 3 pieces before it, index 4 is kept as 1, and after 7 pieces it
            // becomes 8.
            for (Field& field : piece.fields)
                if (field.kind == Field::Kind::Out) field.arg -= static_cast<std::uint32_t>(piecesFrom);
            piece.end = end;
            visits_.keepPiece(offset, std::move(piece));
        }
        return true;
    }

    // A piece written before, again, unless one of its entries was visited
    // in this text already (its text would step back to it).
    bool reuse(const Dwarf2ShapeVisits::Piece& piece, std::uint32_t& end) {
        // The first entry of a piece is the referenced entry itself, since written() lists it
        // before going on to what it reaches. Writing it afresh lets the shared entry come out as
        // a step back.
        for (const std::uint32_t id : piece.entries)
            if (visits_.find(id) >= 0) return written(piece.entries.front(), nullptr, Role::Referenced, end);
        // This call counted its first entry already.
        visitCount_ += static_cast<std::uint32_t>(piece.entries.size()) - 1;
        if (visitCount_ > kDwarf2MaxShapeVisits) return false;
        for (const std::uint32_t id : piece.entries) {
            // Marks are given in the order in which the entries were first written, so later steps
            // back get the numbers that they would have had without the copy.
            visits_.mark(id, visited_++);
            shape_.referenced.push_back(id);
            shape_.visits.push_back(id);
        }
        std::memcpy(room(piece.text.size()), piece.text.data(), piece.text.size());
        const auto piecesFrom = static_cast<std::uint32_t>(shape_.pieces.size());
        for (Field field : piece.fields) {
            if (field.kind == Field::Kind::Out) field.arg += piecesFrom;
            shape_.fields.push_back(field);
        }
        shape_.pieces.insert(shape_.pieces.end(), piece.pieces.begin(), piece.pieces.end());
        end = piece.end;
        return true;
    }

    // Writes the entry out (`abbrev` is its abbreviation, or nothing to read
    // it again).
    bool written(std::uint32_t offset, const Dwarf2AbbrevEntry* abbrev, Role role, std::uint32_t& end) {
        if (!abbrev) abbrev = abbrevAt(offset);
        if (!abbrev) return false;
        // The mark comes before attributes and children, so that a reference back to this entry
        // from below finds it instead of recursing without end.
        visits_.mark(offset, visited_++);
        shape_.visits.push_back(offset);
        if (role == Role::Member &&
            ((abbrev->tag != dw::tag::member && abbrev->tag != dw::tag::enumerator) || abbrev->hasChildren))
            return false;
        if (role == Role::Root || role == Role::Member) shape_.subtree.push_back(offset);
        else shape_.referenced.push_back(offset);
        {
            char* at = room(6);
            *at = 'D';
            // The tag fills bytes 1 to 4 and the children flag byte 5. The abbreviation code is
            // not written, since units may number the same layout differently.
            wordAt(at + 1, abbrev->tag)[0] = abbrev->hasChildren ? 1 : 0;
        }
        for (const Dwarf2AttrSpec& spec : abbrev->specs) {
            // The field's place must be taken before the value is read, because reading moves
            // pos_. References and strp offsets are noted because their bytes can differ while
            // what they lead to is the same.
            const std::uint32_t fieldAt = unitOffset_ + static_cast<std::uint32_t>(pos_);
            Value v;
            if (!value(spec.form, v)) return false;
            if (spec.form == dw::form::strp)
                shape_.fields.push_back({fieldAt, leftOut(spec.attribute) ? Field::Kind::LeftOut : Field::Kind::String,
                                         spec.form, 0});
            // The value was read all the same, to bring pos_ to the next attribute; only the text
            // goes without it.
            if (leftOut(spec.attribute)) {
                if (v.kind == Value::Kind::Reference) shape_.fields.push_back({fieldAt, Field::Kind::LeftOut, spec.form, 0});
                continue;
            }
            // Provisional: write() takes the last field as its own and sets the kind and index
            // once it knows how the reference was treated. No other field may be added between the
            // two.
            if (v.kind == Value::Kind::Reference) shape_.fields.push_back({fieldAt, Field::Kind::Out, spec.form, 0});
            tagged('a', spec.attribute);
            if (!write(spec, v, role)) return false;
        }
        std::uint32_t at = unitOffset_ + static_cast<std::uint32_t>(pos_);
        if (abbrev->hasChildren) {
            const Role childRole = role == Role::Root ? Role::Member : Role::Inner;
            for (;;) {
                if (at >= unitEnd_) return false;
                // Children are followed by offset because the one before has moved pos_. The code
                // read here only tells whether the list ends; entry() reads it again from the
                // child's offset.
                pos_ = at - unitOffset_;
                std::uint32_t code = 0;
                if (!leb128(code, false)) return false;
                if (code == 0) {
                    at = unitOffset_ + static_cast<std::uint32_t>(pos_);
                    break;
                }
                if (!entry(at, childRole, at)) return false;
            }
            // Marks the end of the children, so that a following entry cannot be taken for one
            // more child.
            put('E');
        }
        // The offset behind the entry, including its children and the null entry that closes them.
        end = at;
        return true;
    }

    // Writes one value behind its attribute mark. A reference needs its field to be the last one
    // in the shape.
    bool write(const Dwarf2AttrSpec& spec, const Value& v, Role role) {
        switch (v.kind) {
        case Value::Kind::Reference: {
            // Following the reference moves pos_ to another entry, so the place of the next
            // attribute is kept and restored afterwards.
            const std::size_t next = pos_;
            const std::size_t written = shape_.referenced.size(), links = shape_.links.size(),
                              field = shape_.fields.size() - 1;
            // Looked up before entry() runs, since entry() may mark the target; for a step back
            // this is the number that goes into the text.
            const std::int64_t seen = visits_.find(v.number);
            std::uint32_t end = 0;
            put('r');
            if (!entry(v.number, Role::Referenced, end)) return false;
            // Written out (not a link or a step back): its bytes are a piece.
            if (shape_.referenced.size() > written) {
                shape_.fields[field].arg = static_cast<std::uint32_t>(shape_.pieces.size());
                shape_.pieces.emplace_back(v.number, end - v.number);
            } else if (shape_.links.size() > links) {
                shape_.fields[field] = {shape_.fields[field].at, Field::Kind::Link, spec.form,
                                        static_cast<std::uint32_t>(links)};
            } else {
                shape_.fields[field] = {shape_.fields[field].at, Field::Kind::Back, spec.form,
                                        static_cast<std::uint32_t>(seen)};
            }
            pos_ = next;
            return true;
        }
        case Value::Kind::String: {
            // The name is also part of the text below, so definitions that differ only in name
            // have different texts.
            if (role == Role::Root && spec.attribute == dw::at::name) shape_.name = v.text;
            char* at = room(v.text.size() + 2);
            *at = 's';
            // The form is not written, so an inline string and one from the string section with
            // the same characters give the same text. The closing zero separates it from what
            // follows, as the characters contain none.
            std::memcpy(at + 1, v.text.data(), v.text.size());
            at[1 + v.text.size()] = '\0';
            return true;
        }
        case Value::Kind::Block: {
            char* at = room(v.text.size() + 5);
            *at = 'b';
            // A block may contain zeros, so its length goes before its bytes instead of an end
            // mark.
            std::memcpy(wordAt(at + 1, static_cast<std::uint32_t>(v.text.size())), v.text.data(), v.text.size());
            return true;
        }
        case Value::Kind::Number: {
            // Constants, flags and addresses by their form and value: a
            // handler may read the same bytes differently by form.
            char* at = room(9);
            *at = 'c';
            wordAt(wordAt(at + 1, spec.form), v.number);
            return true;
        }
        }
        return false;
    }

    const Dwarf2AbbrevTable& table_;
    Dwarf2ShapeVisits& visits_;
    Dwarf2TypeSharing::Shape& shape_;
    std::vector<char>& text_;
    char* textAt_ = nullptr;     // text_'s bytes
    std::size_t textRoom_ = 0;  // and their count
    std::span<const std::uint8_t> unit_;  // the unit's bytes, from its header on
    std::span<const std::uint8_t> str_;
    std::uint32_t unitOffset_ = 0;
    std::uint32_t unitEnd_ = 0;
    std::size_t sectionSize_ = 0;
    ByteOrder order_ = ByteOrder::Little;
    std::size_t pos_ = 0;   // the read position in unit_
    std::size_t used_ = 0;  // the text written so far
    // The number for the next entry marked; the candidate gets 0.
    std::uint32_t visited_ = 0;
    // Calls of entry(), with the entries of copied pieces added, held against the limit.
    std::uint32_t visitCount_ = 0;
    // Steps back written so far; a change while an entry is written shows that its text depends on
    // visit numbers.
    std::uint32_t stepsBack_ = 0;
};

}  // namespace

void Dwarf2ShapeVisits::beginText() {
    // A new number makes the marks of earlier texts void without touching the slots. Only when the
    // counter wraps to 0 are the slots cleared and the numbering begun again at 1.
    if (++text_ != 0) return;
    // The numbers went round: no slot may look marked by the next text.
    std::fill(slots_.begin(), slots_.end(), Slot{});
    text_ = 1;
}

const Dwarf2ShapeVisits::Piece* Dwarf2ShapeVisits::piece(std::uint32_t offset) const {
    const auto it = pieces_.find(offset);
    return it == pieces_.end() ? nullptr : &it->second;
}

void Dwarf2ShapeVisits::keepPiece(std::uint32_t offset, Piece piece) { pieces_.emplace(offset, std::move(piece)); }



std::string_view Dwarf2_CandidateName(const Dwarf2State& s, const Dwarf2AbbrevTable& table, Dwarf2ShapeVisits& visits,
                                      std::uint32_t offset) {
    // The writer needs a shape to refer to, but reading a name puts nothing in it. The returned
    // view points into the section's bytes, not into this local.
    Dwarf2TypeSharing::Shape none;
    return ShapeWriter(s, table, visits, none).name(offset);
}

bool Dwarf2_WriteShape(const Dwarf2State& s, const Dwarf2AbbrevTable& table, Dwarf2ShapeVisits& visits,
                       std::uint32_t offset, Dwarf2TypeSharing::Shape& shape) {
    // The shape is emptied first so that it can be used again for another candidate. Its contents
    // count only when `valid` is true, and its name is a view that lasts no longer than the
    // section bytes it points to.
    shape.valid = false;
    shape.text.clear();
    shape.links.clear();
    shape.subtree.clear();
    shape.referenced.clear();
    shape.pieces.clear();
    shape.fields.clear();
    shape.visits.clear();
    shape.end = 0;
    shape.name = {};
    return shape.valid = ShapeWriter(s, table, visits, shape).root(offset);
}

}  // namespace qel::core::loaders

#include "host/frame/automation/quick_reply_writer.h"

#include <QMetaType>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qel::host::automation {
namespace {

bool ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// As the document writer escapes a text that is all ASCII.
void appendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && c != '"' && c != '\\') {
            out += c;
            continue;
        }
        out += '\\';
        switch (c) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\b': out += 'b'; break;
        case '\f': out += 'f'; break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\t': out += 't'; break;
        default:
            out += "u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        }
    }
    out += '"';
}

void appendBase64(std::string& out, std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out += '"';
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                                std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        for (const int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 0x3f];
    }
    if (const std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (left == 2) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 0x3f];
        out += kAlphabet[(v >> 12) & 0x3f];
        out += left == 2 ? kAlphabet[(v >> 6) & 0x3f] : '=';
        out += '=';
    }
    out += '"';
}

// The id as the document writer gives it; false for one written otherwise
// (a number held as floating point, a text beyond ASCII, an array...).
bool appendId(std::string& out, const QJsonValue& id) {
    if (id.isNull()) {
        out += "null";
        return true;
    }
    if (id.isString()) {
        const QString text = id.toString();
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) return false;
        }
        appendString(out, text.toLatin1().toStdString());
        return true;
    }
    // An integer the parser kept as one is written as an integer; one held
    // as floating point is written in the shortest form, which is left to
    // the document writer.
    if (id.isDouble() && id.toVariant().metaType() == QMetaType::fromType<qlonglong>()) {
        out += std::to_string(id.toInteger());
        return true;
    }
    return false;
}

bool appendValue(std::string& out, const Value& value) {
    if (const auto* n = std::get_if<std::int32_t>(&value)) {
        out += std::to_string(*n);
    } else if (const auto* t = std::get_if<std::string>(&value)) {
        if (!ascii(*t)) return false;
        appendString(out, *t);
    } else if (std::holds_alternative<NullText>(value)) {
        out += "null";
    } else if (const auto* list = std::get_if<std::vector<std::int32_t>>(&value)) {
        out += '[';
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i > 0) out += ',';
            out += std::to_string((*list)[i]);
        }
        out += ']';
    } else if (const auto* bytes = std::get_if<Bytes>(&value)) {
        appendBase64(out, bytes->data);
    } else {
        return false;
    }
    return true;
}

// An id of none is no key at all, as in the document; it sorts between
// the keys before it and "out"/the others after it.
bool appendIdMember(std::string& out, const QJsonValue& id) {
    if (id.isUndefined()) return true;
    out += "\"id\":";
    return appendId(out, id);
}

}  // namespace

std::optional<std::string> quickReplyBody(const QJsonValue& id, const CallResult& result) {
    // The document keeps one value a name, the last given, in name order.
    std::vector<const Outputs::value_type*> members;
    members.reserve(result.out.size());
    for (const auto& member : result.out) {
        if (!ascii(member.first)) return std::nullopt;
        members.push_back(&member);
    }
    std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::string out = "{\"hr\":" + std::to_string(result.hr);
    if (!id.isUndefined()) out += ',';
    if (!appendIdMember(out, id)) return std::nullopt;
    out += ",\"out\":{";
    bool first = true;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1]->first == members[i]->first) continue;
        if (!first) out += ',';
        first = false;
        appendString(out, members[i]->first);
        out += ':';
        if (!appendValue(out, members[i]->second)) return std::nullopt;
    }
    out += "}}";
    return out;
}

std::optional<std::string> quickFailureBody(const QJsonValue& id, const std::string& why) {
    if (!ascii(why)) return std::nullopt;
    std::string out = "{\"error\":";
    appendString(out, why);
    if (!id.isUndefined()) out += ',';
    if (!appendIdMember(out, id)) return std::nullopt;
    out += '}';
    return out;
}

}  // namespace qel::host::automation

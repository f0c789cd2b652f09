/*
 * Parses a request body in one forward pass, without building a JSON document, and looks up the
 * method it names. Cursor walks the caller's bytes, its token readers skipping white space first;
 * readQuickRequest strings them together and gives up on the whole body at the first token it
 * cannot use. Key order does not matter because the method is resolved only after the closing
 * brace.
 */
#include "host/frame/automation/quick_request_reader.h"

#include <QJsonArray>

#include <cstdint>
#include <string>

namespace qel::host::automation {
namespace {

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    void skipSpace() {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    }
    // A mismatch consumes white space only, so the caller can try another token at the same place.
    // The comma loops rely on this: the failed take(',') that ends them leaves the closing bracket
    // for the next take.
    bool take(char c) {
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool atEnd() {
        skipSpace();
        return at_ == text_.size();
    }
    // A string of printable ASCII without escapes: the full parser reads it
    // as these very bytes.
    std::optional<std::string_view> plainString() {
        if (!take('"')) return std::nullopt;
        const std::size_t begin = at_;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            // The length uses at_ before the increment, which then steps past the closing quote.
            // For "id" at the start of the text, begin is 1 and the quote is at 3: two characters
            // are returned and at_ becomes 4.
            if (c == '"') return text_.substr(begin, at_++ - begin);
            if (c < 0x20 || c >= 0x7f || c == '\\') return std::nullopt;
            ++at_;
        }
        return std::nullopt;
    }
    // An integer as JSON writes it, of at most 10 digits: the full parser
    // keeps it as an integer of the same value.
    std::optional<std::int64_t> integer() {
        skipSpace();
        const bool negative = at_ < text_.size() && text_[at_] == '-';
        std::size_t i = at_ + (negative ? 1 : 0);
        const std::size_t first = i;
        std::int64_t value = 0;
        while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') {
            // An eleventh digit is refused before it is added, so value stays at or below
            // 9999999999 and cannot overflow, yet still reaches the 4294967295 that fitsParameter
            // allows.
            if (i - first == 10) return std::nullopt;
            value = value * 10 + (text_[i] - '0');
            ++i;
        }
        const std::size_t digits = i - first;
        // "0" passes, while "007" is no JSON number and "-0" has a sign that an integer cannot
        // keep.
        if (digits == 0 || (digits > 1 && text_[first] == '0') || (negative && value == 0)) return std::nullopt;
        // A fraction or an exponent makes it a floating-point number.
        if (i < text_.size() && (text_[i] == '.' || text_[i] == 'e' || text_[i] == 'E')) return std::nullopt;
        // The cursor moves only once the number is accepted.
        at_ = i;
        return negative ? -value : value;
    }
    bool literal(std::string_view word) {
        skipSpace();
        // No word boundary is checked here: after "nullx" the x is left over, and the caller's
        // next take refuses it.
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    char peek() {
        skipSpace();
        return at_ < text_.size() ? text_[at_] : '\0';
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The full parser's reading of a 32-bit parameter, for the integers read here.
bool fitsParameter(std::int64_t n) { return n >= -2147483648LL && n <= 4294967295LL; }

}  // namespace

std::optional<Request> readQuickRequest(std::string_view body) {
    if (body.size() > kQuickRequestLimit) return std::nullopt;
    Cursor in(body);
    if (!in.take('{')) return std::nullopt;
    Request request;
    // A request without an id is answered without one.
    request.id = QJsonValue(QJsonValue::Undefined);
    // A repeated key fails its branch's condition because its flag is set, and so ends in the last
    // else with the unknown keys.
    bool haveId = false, haveMethod = false, haveSlot = false, haveParams = false;
    std::optional<std::int64_t> slot;
    QJsonArray params;
    if (in.peek() != '}') {
        do {
            const auto key = in.plainString();
            if (!key || !in.take(':')) return std::nullopt;
            if (*key == "id" && !haveId) {
                haveId = true;
                if (in.peek() == '"') {
                    const auto text = in.plainString();
                    if (!text) return std::nullopt;
                    request.id = QJsonValue(QString::fromLatin1(text->data(), qsizetype(text->size())));
                } else if (in.literal("null")) {
                    request.id = QJsonValue(QJsonValue::Null);
                } else {
                    const auto n = in.integer();
                    if (!n) return std::nullopt;
                    request.id = QJsonValue(qint64(*n));
                }
            } else if (*key == "method" && !haveMethod) {
                haveMethod = true;
                const auto name = in.plainString();
                if (!name) return std::nullopt;
                request.name = std::string(*name);
            } else if (*key == "slot" && !haveSlot) {
                haveSlot = true;
                slot = in.integer();
                if (!slot) return std::nullopt;
            } else if (*key == "params" && !haveParams) {
                haveParams = true;
                if (!in.take('[')) return std::nullopt;
                if (in.peek() != ']') {
                    do {
                        const auto n = in.integer();
                        if (!n) return std::nullopt;
                        params.append(qint64(*n));
                    } while (in.take(','));
                }
                if (!in.take(']')) return std::nullopt;
            } else {
                return std::nullopt;
            }
        } while (in.take(','));
    }
    if (!in.take('}') || !in.atEnd()) return std::nullopt;
    // Only a request that names its method one way and is found goes on
    // from here; the full parser words every failure.
    if (haveMethod == haveSlot) return std::nullopt;
    if (haveSlot) {
        // Slots from 2147483648 up wrap to the negative number with the same 32 bits, so
        // 4294967295 looks up slot -1. The range check comes first, as the cast would fold larger
        // numbers onto valid slots.
        request.method = fitsParameter(*slot) ? methodBySlot(std::int32_t(std::uint32_t(*slot))) : nullptr;
        if (!request.method) return std::nullopt;
        request.name = request.method->name;
    } else {
        request.method = methodByName(request.name);
        // These three names go on with a null method, so whoever takes the request must check for
        // that before using it.
        if (!request.method && request.name != "describe" && request.name != "advise" && request.name != "unadvise") {
            return std::nullopt;
        }
    }
    request.params = params;
    return request;
}

}  // namespace qel::host::automation

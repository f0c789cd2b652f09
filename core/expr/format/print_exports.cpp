// The print exports: the texts are made as strings and copied out bounded
// to the sizes the callers' buffers have.
#include "core/api/cexp.h"
#include "core/expr/format/watch_print.h"
#include "core/target/error_state.h"

#include <cstring>
#include <string>

using namespace qel::core::expr::format;

namespace {

// Sizes in bytes with the closing zero included, so a type or value text keeps at most 1023 bytes.
// A caller's buffer must be at least this large.
constexpr std::size_t kTypeChars = 1024, kValueChars = 1024, kWatchDetailChars = 10240,
                      kScriptDetailChars = 16384;
constexpr std::uint32_t kIllegal = 6404;

// Cut before a character that does not fit whole.
void copyOut(char* to, const std::string& text, std::size_t size) {
    if (!to) return;
    // One byte is kept for the closing zero. size must be at least 1, since 0 would wrap to a huge
    // count.
    std::size_t n = std::min(text.size(), size - 1);
    // text[n] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
    // back: for a three-byte character at 1022 to 1024 and size 1024, n goes from 1023 to 1022 and
    // the whole character is dropped.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// The texts are copied even when the outcome is not made, so "<not active>" reaches the script
// caller along with the 0.
std::int32_t deliver(const PrintOutcome& out, char* type, char* value, char* detail,
                     std::size_t detailChars) {
    copyOut(type, out.texts.type, kTypeChars);
    copyOut(value, out.texts.value, kValueChars);
    copyOut(detail, out.texts.detail, detailChars);
    return out.made ? 1 : 0;
}

template <class Body>
std::int32_t guarded(char* type, char* value, char* detail, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        // The body may have thrown before any text was copied, so the buffers are emptied here
        // rather than left with what they held before.
        for (char* text : {type, value, detail})
            if (text) *text = '\0';
        qel::core::errorState().raise(kIllegal);
        return 0;
    }
}

}  // namespace

std::int32_t CEXP_Print_Watch_DATA_QDB(ANSWER_tag* answer, char* type, char* value, char* detail,
                                       Radix radix) {
    return guarded(type, value, detail, [&] {
        return deliver(printWatchForm(answer, radix), type, value, detail, kWatchDetailChars);
    });
}

std::int32_t CEXP_Print_Watch_DATA_SCRI(ANSWER_tag* answer, char* type, char* value, char* detail,
                                        Radix radix) {
    return guarded(type, value, detail, [&] {
        return deliver(printScriptForm(answer, radix), type, value, detail, kScriptDetailChars);
    });
}

std::int32_t CEXP_Print_Watch_DATA_QDB_RRAM(ANSWER_tag* answer, char* type, char* value,
                                            char* detail, Radix radix, std::int32_t* status) {
    return guarded(type, value, detail, [&] {
        std::int32_t word = 0;
        const PrintOutcome out = printRamMonitorForm(answer, radix, word);
        // Written only once the print has returned; after an exception the caller's status keeps
        // its old value.
        if (status) *status = word;
        return deliver(out, type, value, detail, kWatchDetailChars);
    });
}

void CEXP_Set_Disp_String(std::int32_t flag) { watchFormatting().displayString = flag; }

std::int32_t CEXP_Get_Disp_String() { return watchFormatting().displayString; }

/*
 * Makes the type, value and detail texts of an evaluated answer. The public functions share print,
 * which turns away unusable answers first and then picks the texts by the answer's kind, with form
 * choosing between watch and script. Values held in the record are formatted directly, while
 * address answers go through a reader built for this one call. The evaluator's state is shared:
 * its assigned flag can refuse a print, and its RAM-monitor copy is switched on around the watch
 * form for printRamMonitorForm. Refusals raise an error number and return an outcome that is not
 * made.
 */
#include "core/expr/format/watch_print.h"

#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/cv_variable.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/evaluator_target.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/format/number_texts.h"
#include "core/expr/format/type_chain.h"
#include "core/expr/format/type_texts.h"
#include "core/expr/format/value_texts.h"
#include "core/expr/target_access.h"
#include "core/expr/type_walk.h"
#include "core/target/error_state.h"

namespace qel::core::expr::format {

namespace {

namespace K = TypeKind;

namespace code {
inline constexpr std::uint32_t kNotActive = 6401;
inline constexpr std::uint32_t kNoType = 6402;
inline constexpr std::uint32_t kAssigned = 6403;
inline constexpr std::uint32_t kSyntax = 6404;
}  // namespace code

enum class Form { Watch, Script };

PrintOutcome refused(std::uint32_t error) {
    errorState().raise(error);
    return {false, {}};
}

std::string bitFieldValue(const ANSWER_tag& a, std::uint32_t width, bool isSigned, Base base,
                          Form form) {
    // A shift by 32 is undefined, so full width gets its mask directly. Width 3 gives 7, and width
    // 0 gives 0.
    const std::uint32_t mask = width >= 32 ? ~0u : (1u << width) - 1;
    const std::string digits = binaryDigits(width, a.value) + "B";
    // The number uses the whole word, so a signed field must arrive already sign-extended. A 3-bit
    // field holding 0xFFFFFFFF then gives "0x7 (-1) [111B]" in the script form.
    const std::string number = isSigned ? std::to_string(static_cast<std::int32_t>(a.value))
                                        : std::to_string(a.value);
    if (base == Base::Hex) return hex(a.value & mask);
    if (base == Base::Bin) return digits;
    if (form == Form::Watch) return number;
    return hex(a.value & mask) + " (" + number + ") [" + digits + "]";
}

std::string enumerationValue(const CVType* t, std::uint32_t value, Base base, Form form) {
    const std::uint32_t bytes = valueBytes(t);
    const std::uint32_t low = masked(value, bytes);
    const std::int32_t s = signExtended(value, bytes);
    // The name is looked up by the sign-extended value: a one-byte 0xFF asks for 0xFFFFFFFF. t
    // must not be null.
    const char* name = t->GetEnumName(static_cast<std::uint32_t>(s));
    if (base == Base::Bin) return binaryDigits(bytes * 8, low) + "B";
    if (form == Form::Watch) {
        if (base == Base::Hex) return hex(low);
        // A value without an enumerator shows as a signed number.
        return name ? name : std::to_string(s);
    }
    // Script hexadecimal shows the sign-extended word, watch hexadecimal only the type's bytes: a
    // one-byte 0xFF gives 0xFFFFFFFF here and 0xFF there.
    if (base == Base::Hex) return hex(static_cast<std::uint32_t>(s));
    return "\"" + std::string(name ? name : "") + "\" " + hex(low) + " (" + std::to_string(s) +
           ")";
}

// Kinds that get their type text from decoratedTypeText when a reference is shown; the others get
// by with the base name.
bool referenceShowsDecorated(std::uint32_t kind) {
    return types::isPointer(kind) || types::isClass(kind) || kind == K::kEnumeration ||
           kind == K::kArray || kind == K::kFunction;
}

PrintOutcome print(ANSWER_tag* a, std::int32_t radix, Form form) {
    PrintOutcome out;
    WatchTexts& t = out.texts;
    // Tested before the answer itself, so while the flag is set even a null answer gives 6403 and
    // empty texts.
    if (expressionEvaluator().assigned) return refused(code::kAssigned);
    const Base base = baseOf(radix);
    // The watch form counts the message as a made text with a blank type, whereas the script form
    // raises the error and returns it as not made.
    if (!a) {
        t.value = "<syntax error>";
        if (form == Form::Script) {
            errorState().raise(code::kSyntax);
            out.made = false;
            out.texts.value = "<syntax error>";
            return out;
        }
        t.type = "  ";
        return out;
    }
    if (a->kind == 0 || a->kind == 7) {
        t.value = "<not active>";
        if (form == Form::Script) {
            errorState().raise(code::kNotActive);
            out.made = false;
            return out;
        }
        t.type = "  ";
        return out;
    }
    TargetAccess target(evaluatorTarget(), expressionEvaluator().ramMonitor);
    ValueReader reader(target);
    // The flag is read once here, so all texts of this call use the same setting.
    FormatContext context{reader, watchFormatting().displayString == 1};
    switch (a->kind) {
        case 3: {
            // Without a member record the width is 0: the type ends in ":0" and the binary text is
            // just "B".
            const std::uint32_t width = a->member ? a->member->GetBitSize() : 0;
            t.type = baseTypeName(a->type) + " :" + std::to_string(width);
            t.value = bitFieldValue(*a, width, isSignedType(stripped(a->type)), base, form);
            break;
        }
        case 4: {
            a->type = stripped(a->type);
            const std::uint32_t kind = a->type ? a->type->GetKind() : K::kOther;
            if (referenceShowsDecorated(kind))
                t.type = decoratedTypeText(a->type, nullptr, a->is_reference == 1) + " &";
            else
                t.type = baseTypeName(a->type) + (a->is_reference == 1 ? " & &" : " &");
            // A reference shows the address alone; the target is not read for it.
            t.value = hex(a->address);
            break;
        }
        case 2:
        case 6: {
            AddressTexts texts = addressTexts(context, *a, radix, form == Form::Script);
            t.type = (a->kind == 6 ? "register " : "") + texts.type;
            t.value = std::move(texts.value);
            t.detail = std::move(texts.detail);
            break;
        }
        case 1:
        case 5: {
            // An untyped answer, such as a plain number, is refused in the watch form, while the
            // script form shows it as a 32-bit word: all bits set gives "0xFFFFFFFF (-1)" in
            // decimal.
            if (!a->type) {
                if (form == Form::Watch) return refused(code::kNoType);
                t.type = "[Immediate]";
                if (base == Base::Hex) t.value = hex(a->value);
                else if (base == Base::Bin) t.value = binaryDigits(32, a->value) + "B";
                else t.value = hex(a->value) + " (" + std::to_string(static_cast<std::int32_t>(a->value)) + ")";
                break;
            }
            // Stripped before the kind is tested, so that a typedef of an enumeration still shows
            // its enumerator. The result cannot be null, as the type was checked above.
            a->type = stripped(a->type);
            t.type = baseTypeName(a->type) + (a->is_reference == 1 ? " &" : "");
            if (a->type->GetKind() == K::kEnumeration)
                t.value = enumerationValue(a->type, a->value, base, form);
            else
                t.value = form == Form::Watch ? scalarWatchText(*a, base)
                                              : scalarScriptText(*a, base);
            if (a->kind == 5) t.type = "register " + t.type;
            break;
        }
        // Other kinds give three empty texts and still count as made.
        default: break;
    }
    return out;
}

}  // namespace

WatchFormatting& watchFormatting() {
    static WatchFormatting formatting;
    return formatting;
}

PrintOutcome printWatchForm(ANSWER_tag* answer, std::int32_t radix) {
    return print(answer, radix, Form::Watch);
}

PrintOutcome printScriptForm(ANSWER_tag* answer, std::int32_t radix) {
    return print(answer, radix, Form::Script);
}

PrintOutcome printRamMonitorForm(ANSWER_tag* answer, std::int32_t radix, std::int32_t& status) {
    RamMonitorCopy& ram = expressionEvaluator().ramMonitor;
    // The mode must be on before print starts, because the target access made there works on this
    // same copy.
    ram.setMode(true);
    // Switched back however the watch form ends.
    struct Restore {
        RamMonitorCopy& ram;
        ~Restore() { ram.setMode(false); }
    } restore{ram};
    PrintOutcome out = print(answer, radix, Form::Watch);
    // Taken while the mode is still on; restore runs only when the function returns.
    status = static_cast<std::int32_t>(ram.status());
    if (!ram.valid()) {
        // Only the outcome changes: the texts already made stay in it and are still handed to the
        // caller.
        out.made = false;
        status = 0;
    }
    return out;
}

}  // namespace qel::core::expr::format

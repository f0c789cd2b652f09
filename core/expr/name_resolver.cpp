/*
 * Resolves names in an expression to operands that carry a type, a location and, where possible, a
 * value already read from the target. resolveName tries variables first, then members of the
 * object `this` points to, then functions, and turns a Refusal into an error number with a false
 * result. resolveDesignator handles a function written with parameter types, an operator name or a
 * scope, and lets its Refusal pass to the caller. Variables are first located and then read, and
 * the meaning of the operand's address changes between these steps.
 */
#include "core/expr/name_resolver.h"

#include <array>
#include <optional>

#include "core/api/cppdb.h"
#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/member_lookup.h"
#include "core/expr/node_kinds.h"
#include "core/expr/operand_reads.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {

constexpr std::array<eScope, 3> kGlobalFirst{kScopeGlobal, kScopeLocal, kScopeFile};
constexpr std::array<eScope, 3> kFileFirst{kScopeFile, kScopeLocal, kScopeGlobal};
constexpr std::array<eScope, 3> kLocalFirst{kScopeLocal, kScopeFile, kScopeGlobal};

// A scope, when given, overrides mode. Mode 0 leaves the order to the database, 1 starts with
// global names, 2 with those of the file, and other values with local ones; the first hit ends the
// search.
const CVVariable* findVariable(const std::string& name, int mode, const std::string* scope) {
    if (scope) return RefDebugInfo::Name2Vari(name.c_str(), scope->c_str());
    if (mode == 0) return RefDebugInfo::Name2Vari(name.c_str());
    const auto& order = mode == 1 ? kGlobalFirst : mode == 2 ? kFileFirst : kLocalFirst;
    for (eScope s : order)
        if (const CVVariable* v = RefDebugInfo::Name2Vari(name.c_str(), s)) return v;
    return nullptr;
}

// There is no mode here: without a scope the order is local, file, global.
const CVFunction* findFunction(const std::string& name, const std::string* scope) {
    if (scope) return RefDebugInfo::Name2Func(name.c_str(), scope->c_str());
    for (eScope s : kLocalFirst)
        if (const CVFunction* f = RefDebugInfo::Name2Func(name.c_str(), s)) return f;
    return nullptr;
}

// When isRegister is set, value is a register number and not an address.
struct Location {
    std::uint32_t value = 0;
    bool isRegister = false;
};

std::optional<Location> evaluate(const CVLocationList* steps) {
    Location result;
    int isRegister = 0;
    // A result of zero means that the location cannot be evaluated, which callers see as an empty
    // optional.
    if (!Location2Addr(steps, &result.value, &isRegister)) return std::nullopt;
    result.isRegister = isRegister != 0;
    return result;
}

// Reads a resolved variable's value by its final type (register values
// through the register access, memory through the memory read).
void readVariable(EvalContext& context, EvalOperand& op) {
    TargetAccess& target = context.target;
    const std::uint32_t kind = op.type->GetKind();
    const bool inRegister = op.kind == operand::kRegisterObject;
    if (types::isAggregate(kind)) {
        // For an aggregate the register holds the address of the object, not its contents.
        if (inRegister) op.address = target.debugRegister(op.address);
        op.value = op.address;
        op.kind = operand::kAddressObject;
        // An array lies in memory like any aggregate, so a string can be
        // assigned to one of char.
        op.inMemory = true;
        return;
    }
    if (inRegister) {
        const std::uint32_t number = op.address;
        if (types::isPointer(kind)) {
            // From here on address is the register's contents and no longer its number; kind still
            // says register.
            op.address = target.debugRegister(number);
            op.inMemory = true;
        } else if (types::isEightByte(kind)) {
            // Eight bytes take two neighbouring registers. With number 4 on a target that stores
            // the most significant part first, register 4 is the high half and register 5 the low
            // one; otherwise it is the other way round.
            const std::uint32_t first = target.debugRegister(number);
            const std::uint32_t second = target.debugRegister(number + 1);
            const bool msbFirst = target.bigEndian();
            op.doubleLow = msbFirst ? second : first;
            op.doubleHigh = msbFirst ? first : second;
            op.value = op.doubleLow;
            op.inMemory = false;
        } else {
            op.value = target.debugRegister(number);
            op.inMemory = false;
        }
        return;
    }
    // For a pointer in memory, value gets the address it holds while address stays the place of
    // the pointer itself.
    if (types::isPointer(kind))
        op.value = target.readPointer(op.address);
    else
        readObject(target, op, op.type, op.address);
    op.inMemory = true;
}

// A member of the class `this` points to, unqualified or through named bases.
bool resolveThisMember(EvalContext& context, EvalOperand& op) {
    const CVVariable* self = RefDebugInfo::Name2Vari("this", kScopeLocal);
    if (!self) return false;
    const CVType* declared = types::byId(self->GetType());
    if (!declared) return false;
    const std::optional<Location> location = evaluate(self->GetLocation());
    if (!location) return false;
    const CVType* pointer = types::unqualified(declared);
    if (!types::isPointer(pointer->GetKind())) return false;
    const CVType* owner = types::chainEnd(pointer);
    if (!types::isClass(owner->GetKind())) return false;
    // The object's address is what `this` holds, read from the register or from memory.
    std::uint32_t object = location->isRegister ? context.target.debugRegister(location->value)
                                                : context.target.readPointer(location->value);
    // A near `this` must become a full address before member offsets are added.
    if (types::isNearPointer(pointer)) object = TargetAccess::widenNear(object);
    const CVVariable* member = nullptr;
    try {
        // Passing true allows the class's own name as the whole qualifier, so C::x works where
        // `this` points to a C.
        member = lookUpMember(context, owner, object, op.name, op.scopeName, true);
    } catch (const Refusal&) {
        // An unknown base is no error yet, since the same scope may belong to a function that
        // resolveName looks for next.
        return false;
    }
    if (!member) return false;
    // Outside the try block on purpose of the result: once the member is found, a Refusal raised
    // while reading it reaches resolveName and is reported.
    takeMember(context, op, *member, object);
    return true;
}

// A variable that holds a value and lies nowhere: a scalar becomes that
// value, a pointer the address it holds; it cannot be assigned, and an
// aggregate or a reference (whose object would lie nowhere) has no address.
void takeValue(EvalOperand& op, const LocationValue& held) {
    const std::uint32_t kind = op.type->GetKind();
    // Refused before the operand is marked as a value.
    if (types::isAggregate(kind) || kind == TypeKind::kReference) throw Refusal{err::kNoAddress};
    op.valueOnly = true;
    op.inMemory = false;
    if (types::isPointer(kind)) {
        op.kind = operand::kAddressObject;
        op.address = types::isNearPointer(op.type) ? TargetAccess::widenNear(held.low) : held.low;
        // Tells throughPointer that address is already the pointer's value and already widened.
        op.computed = true;
        return;
    }
    op.kind = operand::kValue;
    if (types::isEightByte(kind)) {
        op.doubleLow = held.low;
        op.doubleHigh = held.high;
        op.value = held.low;
        return;
    }
    // As a read of the object would give it: its size's bytes, sign-extended
    // when its type is signed.
    const std::uint32_t size = op.type->GetSize();
    std::uint32_t value = held.low;
    // Size 4 is left out because nothing needs trimming, and a shift by 32 would be undefined.
    if (size > 0 && size < 4) {
        const std::uint32_t bits = 8 * size;
        value &= (1u << bits) - 1;
        const bool sign = kind != TypeKind::kFloat && op.type->IsSigned();
        // For a signed type of 2 bytes, 0x1FFFF is first cut to 0xFFFF; its top bit is set, so the
        // value becomes 0xFFFFFFFF. A short float is bits, not a number to extend, and is only
        // cut.
        if (sign && (value >> (bits - 1)) != 0) value |= ~((1u << bits) - 1);
    }
    op.value = value;
}

bool resolveVariable(EvalContext& context, EvalOperand& op, const CVVariable& variable) {
    const CVType* declared = types::byId(variable.GetType());
    if (!declared) throw Refusal{err::kNoType};
    op.type = types::unqualified(declared);
    op.variable = &variable;
    op.function = nullptr;
    op.isReference = false;
    // Tested before the location is evaluated, because a variable held only as a value has no
    // address to find.
    if (const std::optional<LocationValue> held = locationValue(variable.GetLocation())) {
        takeValue(op, *held);
        return true;
    }
    const std::optional<Location> location = evaluate(variable.GetLocation());
    if (!location) return false;
    op.address = location->value;
    const bool pointer = types::isPointer(op.type->GetKind());
    // A first guess from the location. A reference replaces it below, and readVariable changes it
    // for aggregates.
    op.kind = location->isRegister ? operand::kRegisterObject
              : pointer            ? operand::kAddressObject
                                   : operand::kValue;
    if (op.type->GetKind() == TypeKind::kReference) {
        op.isReference = true;
        // The variable holds the address of the object referred to, so that is fetched first, and
        // type and address then describe the object.
        std::uint32_t object = location->isRegister ? context.target.debugRegister(op.address)
                                                    : context.target.readPointer(op.address);
        if (types::isNearPointer(op.type)) object = TargetAccess::widenNear(object);
        op.address = object;
        op.type = types::unqualified(op.type, true);
        // The kind is set anew so that readVariable reads memory at the object's address, even
        // when the reference itself was in a register.
        op.kind = types::isPointer(op.type->GetKind()) ? operand::kAddressObject : operand::kValue;
    }
    // Must come last, since it relies on the final type, kind and address.
    readVariable(context, op);
    return true;
}

}  // namespace

bool resolveName(EvalContext& context, EvalOperand& op, int mode, const std::string* scope) {
    // A reference into the shared state, so each assignment below is what the caller of the
    // evaluator finds there.
    std::uint32_t& number = context.state.errorNumber;
    try {
        // Has to precede resolveThisMember, which takes its qualifier from op.scopeName.
        if (scope) op.scopeName = *scope;
        // A variable that is found hides members and functions of the same name, even when its
        // location cannot be evaluated.
        if (const CVVariable* variable = findVariable(op.name, mode, scope)) {
            if (!resolveVariable(context, op, *variable)) return false;
            number = err::kNone;
            return true;
        }
        if (resolveThisMember(context, op)) {
            number = err::kNone;
            return true;
        }
        const CVFunction* function = findFunction(op.name, scope);
        if (!function) {
            number = err::kSymbolNotFound;
            return false;
        }
        // A function operand carries its return type as its type; if that type is not in the
        // database the name is refused.
        const CVType* type = types::byId(function->GetReturnType());
        if (!type) throw Refusal{err::kNoType};
        op.variable = nullptr;
        op.type = types::unqualified(type);
        op.function = function;
        op.address = function->GetLowAddr();
        op.value = 0;
        op.kind = operand::kFunction;
        op.inMemory = false;
        number = err::kNone;
        return true;
    } catch (const Refusal& refusal) {
        // Refusals end here, so callers need only test the result and read the number.
        number = refusal.number;
        return false;
    }
}

namespace {

// Null means that the node kind is not a basic type and contributes no spelling.
const char* baseTypeSpelling(std::int32_t kind) {
    switch (kind) {
    case node::kVoid: return "void";
    case node::kChar: return "char";
    case node::kInt: return "int";
    case node::kShort: return "short";
    case node::kLong: return "long";
    case node::kDouble: return "double";
    case node::kFloat: return "float";
    case node::kBool: return "bool";
    case node::kWchar: return "wchar_t";
    default: return nullptr;
    }
}

// One parameter group's type as the database compares it with a function's:
// the name of the outermost type (a tag or class name, a basic type as
// written, none for a pointer or reference) and the kinds outside in.
CParameter parameterOf(const Symbol_Node_tag* from, const Symbol_Node_tag* to) {
    CParameter p;
    std::string basic;
    std::string sign;
    bool named = false;
    bool indirect = false;
    for (const Symbol_Node_tag* n = from; n && n != to; n = n->next) {
        if (const char* spelling = baseTypeSpelling(n->kind)) basic = spelling;
        if (n->kind == node::kDereference || n->kind == node::kAddressOf) indirect = true;
        switch (n->kind) {
        case node::kIdentifier:
            p.typeName = n->text ? n->text : "";
            named = true;
            break;
        case node::kScope: p.scopeName = n->text ? n->text : ""; break;
        // Signs go into isSigned and the name, not into the list of kinds.
        case node::kSigned:
            p.isSigned = true;
            sign = "signed ";
            break;
        case node::kUnsigned:
            p.isSigned = false;
            sign = "unsigned ";
            break;
        case node::kDereference:
            // A depth beyond any real type is not a type the database holds.
            if (n->value > 64) throw Refusal{err::kSymbolNotFound};
            // One entry for each level of indirection: a value of 2 adds two.
            p.kinds.insert(p.kinds.end(), n->value, static_cast<std::uint32_t>(node::kDereference));
            break;
        default: p.kinds.push_back(static_cast<std::uint32_t>(n->kind)); break;
        }
    }
    // The sign is joined only after the loop, so it may stand on either side of the basic type:
    // unsigned and int give "unsigned int". With a dereference or address-of node the basic name
    // is withheld, while a name from an identifier node is kept.
    if (!named && !indirect && !basic.empty()) p.typeName = sign + basic;
    return p;
}

}  // namespace

// Takes a linked run of nodes that must reach closing, because the walk tests for closing and not
// for null. The expected order is parameter groups, a name or operator, then an optional scope;
// anything else is refused.
EvalOperand resolveDesignator(const Symbol_Node_tag* first, const Symbol_Node_tag* closing) {
    CParameterList parameters;
    const Symbol_Node_tag* n = first;
    // Parameter groups, each between two brackets, the last parameter first.
    while (n != closing && n->kind == node::kParameterBracket) {
        const Symbol_Node_tag* end = n->next;
        while (end != closing && end->kind != node::kParameterBracket) end = end->next;
        if (end == closing) throw Refusal{err::kSymbolNotFound};
        // Inserting at the front restores the declared order: for f(int, char) the group for char
        // comes first, and the list ends as int, char.
        parameters.insert(parameters.begin(), parameterOf(n->next, end));
        n = end->next;
    }
    std::string name;
    if (n != closing && n->kind == node::kIdentifier) {
        name = n->text ? n->text : "";
        n = n->next;
    } else if (n != closing && n->kind == node::kOperatorBracket) {
        // Between the operator brackets stands either a single operator code or the target type of
        // a conversion operator.
        const Symbol_Node_tag* subject = n->next;
        if (subject == closing) throw Refusal{err::kSymbolNotFound};
        const Symbol_Node_tag* end = subject;
        while (end != closing && end->kind != node::kOperatorBracket) end = end->next;
        if (end == closing) throw Refusal{err::kSymbolNotFound};
        const char* text = nullptr;
        // Requires the code to be the only node, so a type of several nodes goes to the conversion
        // branch and is described as a parameter is.
        if (node::isOperatorCode(subject->kind) && subject->next == end) {
            text = Mangle::OperatorName(subject->kind);
        } else {
            const CParameter target = parameterOf(subject, end);
            text = Mangle::ConversionOperatorName(&target);
        }
        if (!text) throw Refusal{err::kSymbolNotFound};
        name = text;
        n = end->next;
    } else {
        throw Refusal{err::kSymbolNotFound};
    }
    std::optional<std::string> scope;
    if (n != closing && n->kind == node::kScope) {
        scope = n->text ? n->text : "";
        n = n->next;
    }
    // Nodes left over after the scope mean that the run was not a plain designator.
    if (n != closing) throw Refusal{err::kSymbolNotFound};
    // Null says that no scope was written. The pointer refers into scope, which therefore has to
    // live until the look-up is done.
    const char* scopeText = scope ? scope->c_str() : nullptr;
    // Without parameter groups the name alone decides; with them the database also compares the
    // parameter list.
    const CVFunction* function =
        parameters.empty() ? RefDebugInfo::Name2Func(name.c_str(), scopeText)
                           : RefDebugInfo::Name2Func(name.c_str(), &parameters, scopeText);
    if (!function) throw Refusal{err::kSymbolNotFound};
    EvalOperand op;
    op.kind = operand::kFunction;
    op.function = function;
    op.name = name;
    op.address = function->GetLowAddr();
    return op;
}

}  // namespace qel::core::expr

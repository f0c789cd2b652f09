/*
 * Prints and assigns C expressions of the debugged program, and switches the display of strings.
 * Print and set both end in evaluateAndPrint, which finds the scope, parses, evaluates and
 * formats; set only joins its two arguments into an assignment first. The core signals a completed
 * assignment through an error number, which is turned into success and a memory-changed event.
 * Both need the core's C symbol service and a loaded symbol database.
 */
#include "core/expr/parse_in_scope.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/ascii_case.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kExpressionTooLong = 1801;
constexpr std::uint32_t kAssignmentDone = 6403;
constexpr std::int32_t kDisplayStringChanged = 1202;
// Lengths from 200 upwards are refused, so the longest accepted text has 199 characters. The set
// command applies this to each side separately, and its joined text can reach 199 + 1 + 199 = 399.
constexpr std::size_t kMaxExpression = 200;
constexpr std::size_t kTextSize = 1024;
constexpr std::size_t kPrintDetailSize = 16384;
constexpr int kDecimal = 2;

bool haveSymbolInformation() {
    // A database that exists but is empty counts as no symbol information, the same as a null one.
    CCppDB* database = core().GetCppDB();
    return database && !database->IsEmpty();
}

// The node chain of a parsed expression, freed however the command ends.
class NodeChain {
public:
    NodeChain() = default;
    ~NodeChain() {
        if (chain_) core().CEXP_Delete_Symbol_Node(chain_);
    }
    // Copying is ruled out because two holders would delete the same chain.
    NodeChain(const NodeChain&) = delete;
    NodeChain& operator=(const NodeChain&) = delete;
    // The parser stores the chain through this pointer. Whatever it leaves there is freed by the
    // destructor, also when parsing fails part way.
    SymbolNode** out() { return &chain_; }
    SymbolNode* get() const { return chain_; }

private:
    SymbolNode* chain_ = nullptr;
};

// Parses, evaluates in the chosen frame (else at the PC) and prints; an
// assignment, already written by the evaluator, prints nothing. The scope
// is made current before the text is read, since the reading decides which
// names are typedefs.
int evaluateAndPrint(const std::string& expression, std::size_t detailSize) {
    std::uint32_t scope = 0;
    std::uint32_t frame = 0;
    // The program counter is read only when the core reports no frame chosen by the up or down
    // command; the command fails when neither gives a scope.
    if (!core().CEXP_Get_UpDown_Addr(&scope, &frame) && !core().IN1_Get_PC(&scope)) return 0;
    NodeChain chain;
    if (!qel::core::expr::parseInScope(core(), expression.c_str(), scope, chain.out())) return 0;
    Answer* answer = core().CEXP_Gen_Tree(chain.get(), scope);
    if (!answer) return 0;
    std::vector<char> type(kTextSize);
    std::vector<char> value(kTextSize);
    std::vector<char> detail(detailSize);
    if (!core().CEXP_Print_Watch_DATA_SCRI(answer, type.data(), value.data(), detail.data(), kDecimal)) {
        // A failed print with this number means the expression was an assignment that has been
        // carried out. Any other number is a real error and stays set for the caller.
        if (core().ERR_GetErrID() != kAssignmentDone) return 0;
        core().EVT_Happen(kMemoryChanged);
        return 1;
    }
    SCRI_Printf("(%s) %s = %s\n%s\n", type.data(), expression.c_str(), value.data(), detail.data());
    return 1;
}

}  // namespace

int cmdPrint(Arguments& args) {
    if (core().IN1_Get_service_info(kCSymbolService) == 0) return fail(cmd_error::kUnknownCommand);
    if (!runPermitted(args)) return 0;
    if (!haveSymbolInformation()) return fail(kNoSymbolInformation);
    if (!argumentCount(args, 1, 1)) return 0;
    if (std::strlen(args[1]) >= kMaxExpression) return fail(kExpressionTooLong);
    return evaluateAndPrint(args[1], kPrintDetailSize);
}

int cmdSet(Arguments& args) {
    if (core().IN1_Get_service_info(kCSymbolService) == 0) return fail(cmd_error::kUnknownCommand);
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 2, 2)) return 0;
    if (!haveSymbolInformation()) return fail(kNoSymbolInformation);
    // The target side may hold no equals sign at all, so "a=b" with "1" cannot turn into the
    // chained "a=b=1". Comparisons such as "a[i==1]" are refused as well.
    if (std::strchr(args[1], '=')) return fail(cmd_error::kSyntax);
    if (std::strlen(args[1]) >= kMaxExpression || std::strlen(args[2]) >= kMaxExpression) {
        return fail(kExpressionTooLong);
    }
    // The words "count" and "5" become "count=5", which the evaluator carries out as an ordinary
    // assignment expression.
    return evaluateAndPrint(std::string(args[1]) + "=" + args[2], kTextSize);
}

// Only the argument count is checked in this handler, not the run state or the symbol service.
// Without an argument it just reports the current setting.
int cmdDispString(Arguments& args) {
    if (!argumentCount(args, 0, 1)) return 0;
    if (args.argc() == 2) {
        // A copy is folded to upper case, so "on" and "On" match while the caller's line stays
        // unchanged.
        std::string word = args[1];
        toUpper(word.data());
        if (word != "ON" && word != "OFF") return fail(cmd_error::kSyntax);
        core().CEXP_Set_Disp_String(word == "ON" ? 1 : 0);
        // The event follows the change, so a receiver that reads the setting back gets the new
        // value.
        core().EVT_Happen(kDisplayStringChanged);
    }
    SCRI_Printf(core().CEXP_Get_Disp_String() == 1 ? "DisplayString (ON)\n" : "DisplayString (OFF)\n");
    return 1;
}

}  // namespace qel::targetgui

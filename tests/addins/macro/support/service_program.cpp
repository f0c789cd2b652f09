#include "service_program.h"

#include <set>

namespace qel::test::macro {

ServiceProgram::ServiceProgram(const std::vector<ServiceCallSpec>& calls, bool halt) {
    std::vector<std::pair<std::string, std::string>> texts;
    std::set<std::string> routines;
    for (std::size_t c = 0; c < calls.size(); ++c) {
        const auto& call = calls[c];
        for (std::size_t i = call.args.size(); i-- > 0;) {
            const Arg& a = call.args[i];
            if (const auto* word = std::get_if<std::uint32_t>(&a)) {
                code.withImmediate(MOV, 4, Operand::r(0), *word);
            } else if (const auto* at = std::get_if<At>(&a)) {
                code.lea(0, Operand::absolute(at->label));
            } else {
                const std::string label = "text" + std::to_string(c) + "_" + std::to_string(i);
                texts.emplace_back(label, std::get<std::string>(a));
                code.lea(0, Operand::absolute(label));
            }
            code.single(PUSH, 4, Operand::r(0));
        }
        code.jumpTo(CALL, routineName(call.kind, call.n));
        if (!call.args.empty())
            code.withImmediate(ADD, 4, Operand::r(kSp), std::uint32_t(4 * call.args.size()));
        code.withRegister(MOV, 4, Operand::absolute(result(c)), 0);
        routines.insert(routineName(call.kind, call.n));
    }
    if (halt) code.plain(HALT);
    std::set<std::string> emitted;
    for (const auto& call : calls) {
        if (emitted.insert(routineName(call.kind, call.n)).second) code.serviceRoutine(call.kind, call.n);
    }
    for (std::size_t c = 0; c < calls.size(); ++c) {
        code.mark(result(c));
        code.word(0);
    }
    code.mark("buffer");
    code.raw(Bytes(2048, 'Z'));
    for (const auto& [label, text] : texts) {
        code.mark(label);
        code.text(text);
    }
}

}  // namespace qel::test::macro

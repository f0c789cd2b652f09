/*
 * Turns a list of service calls into a program that makes them in order and stores what each
 * leaves in register 0 in a result word of its own. Code comes first; finish() then adds the
 * routines, result words, buffer and texts that the code names by label.
 */
#include "service_program.h"

#include <algorithm>

namespace qel::test::macro {

ServiceProgram::ServiceProgram(const std::vector<ServiceCallSpec>& calls, bool halt) {
    append(calls, 0);
    // Without halt the program is left open: the caller adds its ending and calls finish(), which
    // defines the labels.
    if (halt) {
        code.plain(HALT);
        finish();
    }
}

void ServiceProgram::append(const std::vector<ServiceCallSpec>& calls, std::size_t first) {
    for (std::size_t c = 0; c < calls.size(); ++c) {
        const auto& call = calls[c];
        // Names the call's result and text labels, so several appends need ranges that don't
        // overlap.
        const std::size_t index = first + c;
        for (std::size_t i = call.args.size(); i-- > 0;) {
            const Arg& a = call.args[i];
            if (const auto* word = std::get_if<std::uint32_t>(&a)) {
                code.withImmediate(MOV, 4, Operand::r(0), *word);
            } else if (const auto* at = std::get_if<At>(&a)) {
                code.lea(0, Operand::absolute(at->label));
            } else if (const auto* value = std::get_if<WordAt>(&a)) {
                code.toRegister(MOV, 4, 0, Operand::absolute(value->label));
            } else {
                const std::string label = "text" + std::to_string(index) + "_" + std::to_string(i);
                texts_.emplace_back(label, std::get<std::string>(a));
                code.lea(0, Operand::absolute(label));
            }
            // Each argument passes through register 0, which is free until the call.
            code.single(PUSH, 4, Operand::r(0));
        }
        code.jumpTo(CALL, routineName(call.kind, call.n));
        if (!call.args.empty())
            code.withImmediate(ADD, 4, Operand::r(kSp), std::uint32_t(4 * call.args.size()));
        code.withRegister(MOV, 4, Operand::absolute(result(index)), 0);
        // A routine used by several calls is emitted once, since the set takes its name only the
        // first time.
        if (routines_.insert(routineName(call.kind, call.n)).second) kinds_.push_back({call.kind, call.n});
        results_ = std::max(results_, index + 1);
    }
}

void ServiceProgram::finish() {
    for (const auto& [kind, n] : kinds_) code.serviceRoutine(kind, n);
    for (std::size_t c = 0; c < results_; ++c) {
        code.mark(result(c));
        code.word(0);
    }
    code.mark("buffer");
    code.raw(Bytes(2048, 'Z'));
    for (const auto& [label, text] : texts_) {
        code.mark(label);
        code.text(text);
    }
}

}  // namespace qel::test::macro

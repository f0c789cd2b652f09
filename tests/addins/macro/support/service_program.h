// A program that makes service calls one after the other, each with words,
// texts and labels as arguments, and keeps each call's R0 at "result<i>";
// "buffer" is 2 KiB of 'Z' for what services write back.
#pragma once

#include "module_builder.h"

#include <string>
#include <variant>
#include <vector>

namespace qel::test::macro {

struct At {
    std::string label;
};
using Arg = std::variant<std::uint32_t, std::string, At>;

struct ServiceCallSpec {
    Opcode kind;
    std::uint32_t n;
    std::vector<Arg> args;
};

class ServiceProgram {
public:
    ServiceProgram(Opcode kind, std::uint32_t n, const std::vector<Arg>& args)
        : ServiceProgram(std::vector<ServiceCallSpec>{{kind, n, args}}) {}
    explicit ServiceProgram(const std::vector<ServiceCallSpec>& calls, bool halt = true);

    Assembler code;
    std::string result(std::size_t i) const { return "result" + std::to_string(i); }
};

}  // namespace qel::test::macro

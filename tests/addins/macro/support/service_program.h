// A program that makes service calls one after the other, each with words,
// texts and labels as arguments, and keeps each call's R0 at "result<i>";
// "buffer" is 2 KiB of 'Z' for what services write back.
#pragma once

#include "module_builder.h"

#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel::test::macro {

struct At {
    std::string label;
};
// The 32-bit word at a label of the program.
struct WordAt {
    std::string label;
};
using Arg = std::variant<std::uint32_t, std::string, At, WordAt>;

struct ServiceCallSpec {
    Opcode kind;
    std::uint32_t n;
    std::vector<Arg> args;
};

// A call of service n through INT.
inline ServiceCallSpec svc(std::uint32_t n, std::vector<Arg> args = {}) { return {INT, n, std::move(args)}; }

class ServiceProgram {
public:
    ServiceProgram(Opcode kind, std::uint32_t n, const std::vector<Arg>& args)
        : ServiceProgram(std::vector<ServiceCallSpec>{{kind, n, args}}) {}
    // Without `halt` the program goes on with whatever the caller appends.
    explicit ServiceProgram(const std::vector<ServiceCallSpec>& calls, bool halt = true);
    // Appends the calls at the current end of the code (results go to
    // "result<first>" on).
    void append(const std::vector<ServiceCallSpec>& calls, std::size_t first);
    // The routines, result words, buffer and texts; after the last append.
    void finish();

    Assembler code;
    std::string result(std::size_t i) const { return "result" + std::to_string(i); }

private:
    std::vector<std::pair<std::string, std::string>> texts_;
    std::set<std::string> routines_;
    std::vector<std::pair<Opcode, std::uint32_t>> kinds_;
    std::size_t results_ = 0;
};

}  // namespace qel::test::macro

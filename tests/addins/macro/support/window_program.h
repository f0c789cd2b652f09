// A custom-window program for the tests: service calls before it waits,
// then one handler a message code, each making its service calls (results
// at "result<i>", numbered across the whole program in order) and keeping
// its run count and the message words 0-2 it ran with.
#pragma once

#include "service_program.h"

#include <map>
#include <string>
#include <vector>

namespace qel::test::macro {

struct HandlerSpec {
    std::uint32_t code;
    std::vector<ServiceCallSpec> calls;
    // After its calls the handler loops for ever (until it is stopped).
    bool loops = false;
};

class WindowProgram {
public:
    WindowProgram(const std::vector<ServiceCallSpec>& before, const std::vector<HandlerSpec>& handlers);

    Bytes module;
    // Where a label of the program lies.
    std::uint32_t address(const std::string& label) const { return program_.code.address(label); }
    std::uint32_t resultAddress(std::size_t i) const { return address(program_.result(i)); }
    // The label of a handler's run count and of the words it ran with.
    static std::string runs(std::uint32_t code) { return "runs" + std::to_string(code); }
    static std::string word(std::uint32_t code, int i) { return "word" + std::to_string(code) + "_" + std::to_string(i); }

private:
    ServiceProgram program_{std::vector<ServiceCallSpec>{}, false};
};

}  // namespace qel::test::macro

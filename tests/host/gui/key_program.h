// A custom-window program that prints what it hears of the keyboard:
// "down 65", "char 97", "up 65" for each key, one a line.
#pragma once

#include "support/service_numbers.h"
#include "support/window_program.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qel::host::test {

inline void writeKeyProgram(const std::filesystem::path& file) {
    namespace m = qel::test::macro;
    const auto printing = [](std::uint32_t code, const char* format) {
        return m::HandlerSpec{code, {{m::INT, m::kPrintf, {std::string(format), m::WordAt{m::WindowProgram::word(code, 0)}}}}};
    };
    const m::WindowProgram program({}, {printing(m::kKeyDown, "down %d\n"), printing(0, "char %d\n"),
                                        printing(m::kKeyUp, "up %d\n")});
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.module.data()), std::streamsize(program.module.size()));
}

// What the program printed of the keys, among the other lines of the
// script window.
inline std::vector<std::string> heardLines(const std::deque<std::string>& lines) {
    std::vector<std::string> heard;
    for (std::string line : lines) {
        // The first may follow the prompt the last command left open.
        if (line.rfind('>', 0) == 0) line.erase(0, 1);
        if (line.rfind("down ", 0) == 0 || line.rfind("char ", 0) == 0 || line.rfind("up ", 0) == 0)
            heard.push_back(line);
    }
    return heard;
}

}  // namespace qel::host::test

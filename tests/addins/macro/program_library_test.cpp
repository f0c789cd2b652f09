/*
 * Runs small programs that call library services and checks what they print, store and return. The
 * run() helper executes one program on its own machine and reads the first result cell, while
 * number conversion is tested by calling the function directly. Shared values outlive a machine,
 * so the test that uses them clears the store before and after.
 */
#include "addins/macro/services/conversion_services.h"
#include "addins/macro/services/shared_values.h"
#include "support/engine_fixture.h"
#include "support/service_numbers.h"
#include "support/service_program.h"

#include <gtest/gtest.h>

#include <variant>

namespace qel::test::macro {
namespace {

struct Ran {
    std::unique_ptr<MacroMachine> machine;
    std::uint32_t result;
    std::string output;
};

// The output is cleared first, so runs on the same ports do not mix, and the result is read before
// the machine is moved into Ran.
Ran run(RecordingPorts& ports, ServiceProgram&& program) {
    ports.output.clear();
    auto m = runProgram(ports, program.code);
    const std::uint32_t result = m->ReadMemory(program.code.address(program.result(0)), 4);
    return {std::move(m), result, ports.output};
}

TEST(ProgramLibrary, PrintsFormattedText) {
    const std::uint32_t minus42 = std::uint32_t(-42);
    // The count is the whole expansion's; only its first 1,024 characters
    // are printed.
    const std::string zeros(1022, '0');
    // Some results differ from C's printf: a sign counts towards the precision ('%.5d' of -42
    // gives '-0042'), the 0 flag does not fill a negative number ('%05d' gives '  -42'), and an
    // unknown letter is printed as it stands, so '%ld' gives 'ld'.
    const struct {
        std::string format;
        std::vector<Arg> args;
        std::string text;
        // Follows the text unless a case sets it, as the huge precisions do: 4294967295 digits and
        // the '|' make 2^32, so the 32-bit count wraps to 0.
        std::uint32_t count = std::uint32_t(text.size());
    } cases[] = {
        {"%d|%5d|%-5d|%05d", {42u, 42u, 42u, 42u}, "42|   42|42   |00042"},
        {"%05d", {minus42}, "  -42"},
        {"%+u", {7u}, "+7"},
        {"%#x", {0u}, "0"},
        {"%#o", {8u}, "010"},
        {"%.0d", {0u}, ""},
        {"%ld", {5u}, "ld"},
        {"100%", {}, "100"},
        {"%.5d", {minus42}, "-0042"},
        {"%#.6x", {31u}, "0x001f"},
        {"%X|%c|%s|%.2s|%*d|%-*d|", {255u, 65u, std::string("hey"), std::string("hey"), 3u, 1u, std::uint32_t(-3), 2u},
         "FF|A|hey|he|  1|2  |"},
        {"%5.2f%%", {}, "f%"},
        {"% d|%i|%u", {5u, minus42, minus42}, " 5|-42|4294967254"},
        {"%-8.3d|%08.3x|%-08d|", {7u, 255u, 9u}, "007     |     0ff|9       |"},
        // A huge precision is counted, not built.
        {"%.400000000d", {7u}, zeros + "00", 400000000u},
        {"%.4000000000d", {minus42}, "-" + zeros + "0", 4000000000u},
        {"%.4294967295x|", {1u}, zeros + "00", 0u},
    };
    for (const auto& c : cases) {
        std::vector<Arg> args{c.format};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RecordingPorts ports;
        const auto r = run(ports, ServiceProgram(INT, kPrintf, args));
        EXPECT_EQ(r.output, c.text) << c.format;
        EXPECT_EQ(r.result, c.count) << c.format;
    }
}

TEST(ProgramLibrary, KeepsTheFirstThousandCharactersOfALongExpansion) {
    RecordingPorts ports;
    // A width of 3000 and the '|' expand to 3001 characters, which is the count returned, but
    // 1,024 are stored. The byte behind them must still hold the buffer's 'Z' filler.
    ServiceProgram program(INT, kSprintf, {At{"buffer"}, std::string("%*d|"), 3000u, 7u});
    auto m = runProgram(ports, program.code);
    const std::uint32_t buffer = program.code.address("buffer");
    EXPECT_EQ(m->ReadMemory(program.code.address(program.result(0)), 4), 3001u);
    EXPECT_EQ(m->ReadMemory(buffer + 1023, 1), std::uint32_t(' '));
    EXPECT_EQ(m->ReadMemory(buffer + 1024, 1), std::uint32_t('Z'));  // no terminating zero

    ServiceProgram shortText(INT, kSprintf, {At{"buffer"}, std::string("<%s>"), std::string("ab")});
    auto s = runProgram(ports, shortText.code);
    EXPECT_EQ(s->readText(shortText.code.address("buffer"), 100), "<ab>");
}

TEST(ProgramLibrary, ConvertsTextToNumbers) {
    // No value means the number does not fit: below zero or above 0xFFFFFFFF. Text without digits
    // and base 37 give 0 instead, and reading stops at the first character that is no digit, so
    // '12abc' is 12. 'zz' in base 36 is 35 * 36 + 35 = 1295.
    const struct {
        const char* text;
        std::int32_t base;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"  0x1A", 0, 26u},          {"017", 0, 15u},       {"-5", 10, std::nullopt},
        {"-0", 10, 0u},              {"-", 10, 0u},         {"4294967295", 10, 0xFFFFFFFFu},
        {"4294967296", 10, std::nullopt}, {"99999999990", 10, std::nullopt}, {"12abc", 10, 12u},
        {"0x10", 16, 16u},           {"zz", 36, 1295u},     {"5", 37, 0u},
        {"\x80" "1", 10, 0u},        {"+7", 0, 7u},         {"", 10, 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(qel::macro::ToUnsigned32(c.text, c.base), c.value) << c.text;
}

TEST(ProgramLibrary, SharesValuesBetweenProgramsByExactName) {
    qel::macro::sharedValues().clear();
    RecordingPorts ports;
    EXPECT_EQ(run(ports, ServiceProgram(INT, kSetShared, {std::string("k"), std::string("1")})).result, 1u);
    EXPECT_EQ(run(ports, ServiceProgram(INT, kSetShared, {std::string("k"), std::string("2")})).result, 1u);
    EXPECT_EQ(qel::macro::sharedValues().size(), 1u);
    EXPECT_EQ(qel::macro::sharedValues().get("k"), "2");
    EXPECT_EQ(run(ports, ServiceProgram(INT, kGetShared, {std::string("K"), 0u})).result, 0u);
    const std::string longName(70, 'n');
    run(ports, ServiceProgram(INT, kSetShared, {longName, std::string("v")}));
    // Names are cut to 63 characters, so the value set under 70 is found under the first 63.
    EXPECT_EQ(qel::macro::sharedValues().get(longName.substr(0, 63)), "v");
    // 5000 different names are more than the store takes; its size must stop at the limit.
    for (int i = 0; i < 5000; ++i) qel::macro::sharedValues().set("n" + std::to_string(i), "x");
    EXPECT_EQ(qel::macro::sharedValues().size(), qel::macro::kMaxSharedValues);
    qel::macro::sharedValues().clear();
}

TEST(ProgramLibrary, StopsOnServicesThatDoNotExist) {
    const struct {
        Opcode kind;
        // The text shows the number as signed, which turns 0xFFFFFFFF into -1.
        std::uint32_t n;
        const char* text;
    } cases[] = {
        {INT, 106, "INT 106 has not imprimented yet.\n"},
        {INT, 0xFFFFFFFF, "INT -1 has not imprimented yet.\n"},
        {INT2, 12, "INT2 12 has not imprimented yet.\n"},
        {SYSCOM, 2, "SYSCOM 2 has not imprimented yet.\n"},
    };
    for (const auto& c : cases) {
        RecordingPorts ports;
        Assembler code;
        code.immediate(c.kind, 4, c.n);
        code.plain(HALT);
        auto m = runProgram(ports, code);
        EXPECT_EQ(ports.output, c.text);
        EXPECT_EQ(m->state().registers[qel::macro::R0], 1u);
        EXPECT_TRUE(m->state().Cancelled);
    }
}

}  // namespace
}  // namespace qel::test::macro

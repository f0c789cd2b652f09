/*
 * Feeds hand-made bytes to the module reader and loader and checks both the accepted values and
 * the refusals. The first tests cover the encoding of numbers and names; the loader tests build
 * whole modules, spoil some of them and compare the printed text. Others follow a good load into
 * memory: the registers, the parameter block at address 0 and the linked symbol lists. A refused
 * load leaves Loaded false.
 */
#include "addins/macro/engine/module_reader.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace qel::test::macro {
namespace {

using qel::macro::ModuleReader;

struct NumberCase {
    Bytes bytes;
    std::uint32_t value;
    bool malformed;
};

// The top bit of the first byte must be set and its low four bits give the number of value bytes,
// which follow low byte first: 0x82 0x34 0x12 has two, making 0x1234. 0x80 has none and reads as
// 0.
TEST(ModuleReader, ReadsNumbersByTheirMarker) {
    const NumberCase cases[] = {
        {{0x80}, 0, false},
        {{0x81, 0x7F}, 127, false},
        {{0x82, 0x34, 0x12}, 0x1234, false},
        {{0x84, 0x78, 0x56, 0x34, 0x12}, 0x12345678, false},
        {{0x94, 0x78, 0x56, 0x34, 0x12}, 0x12345678, false},  // bits 6-4 not looked at
        {{0x84, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, false},
        {{0x7F}, 0, true},                                   // no marker bit
        {{0x85, 1, 2, 3, 4, 5}, 0, true},                    // more than four value bytes
        {{0x82, 0x34}, 0, true},                             // the file ends inside
        {{}, 0, true},
    };
    for (const auto& c : cases) {
        // A fresh reader per case, since a failure is kept in the reader and asked for with
        // formatError().
        ModuleReader reader(c.bytes);
        const auto value = reader.readNumber();
        EXPECT_EQ(reader.formatError(), c.malformed) << testing::PrintToString(c.bytes);
        if (!c.malformed) {
            EXPECT_EQ(value, c.value) << testing::PrintToString(c.bytes);
        }
    }
}

struct StringCase {
    Bytes bytes;
    std::size_t limit;
    std::string text;
    bool malformed;
};

// A name is 0x80, then its length as a number, then the characters, so an empty one is 0x80 0x80.
// The limit counts characters: three pass a limit of 63 and fail a limit of 2.
TEST(ModuleReader, ReadsNamesWithinTheirField) {
    const StringCase cases[] = {
        {{0x80, 0x81, 0x03, 'a', 'b', 'c'}, 63, "abc", false},
        {{0x80, 0x80}, 63, "", false},
        {{0x81, 0x81, 0x03, 'a', 'b', 'c'}, 63, "", true},       // wrong first byte
        {{0x80, 0x81, 0x04, 'a', 'b', 'c'}, 63, "", true},       // past the end
        {{0x80, 0x81, 0x03, 'a', 'b', 'c'}, 2, "", true},        // longer than the field
        {{0x80, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, 255, "", true},   // a lying length
    };
    for (const auto& c : cases) {
        ModuleReader reader(c.bytes);
        const auto text = reader.readString(c.limit);
        EXPECT_EQ(reader.formatError(), c.malformed) << testing::PrintToString(c.bytes);
        if (!c.malformed) {
            EXPECT_EQ(text, c.text);
        }
    }
    EXPECT_EQ(name("abc"), (Bytes{0x80, 0x81, 0x03, 'a', 'b', 'c'}));
    EXPECT_EQ(name(""), (Bytes{0x80, 0x80}));
}

// Broken modules give their text and 0, and the engine stays usable.
TEST(ModuleLoader, RefusesMalformedModulesWithTheirText) {
    // Serves twice: as the base that several cases spoil, and as the module each machine must load
    // after its refusal.
    const Bytes good = ModuleBuilder().image({0x8C}).function("_main", 0x1000, 0x1000).global("g", 0x2000).build();
    const auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b.at(at) = value;
        return b;
    };
    Bytes relocatable = good;
    // All ones in the second header word mark a module as relocatable.
    relocatable[4] = relocatable[5] = relocatable[6] = relocatable[7] = 0xFF;
    Bytes offsetPastEnd = good;
    // These are the low two bytes of the ninth header word: the offset becomes at least 0xFFF0,
    // far behind the end of this small module.
    offsetPastEnd[4 * 8] = 0xF0;
    offsetPastEnd[4 * 8 + 1] = 0xFF;
    Bytes hugeImage = ModuleBuilder().build();
    hugeImage[40] = 0x84;  // the image count becomes a lie
    // Marker 0x84 calls for four value bytes, so they are inserted right behind it; low byte first
    // they read 0x7FFFFFFF.
    hugeImage.insert(hugeImage.begin() + 41, {0xFF, 0xFF, 0xFF, 0x7F});
    // The header takes 40 bytes, so 39 is one short and byte 40 is the marker of the image count.
    // Two image bytes loaded at 0x3FFFF would put the second at 0x40000, just outside memory.
    struct Case {
        const char* what;
        Bytes module;
        const char* text;
    } cases[] = {
        {"short header", Bytes(39, 0), "format error!\n"},
        {"relocatable", relocatable, "'/tmp/test.p' is a relocatable file\n"},
        {"bad image marker", patched(40, 0x01), "format error!\n"},
        {"offset past the end", offsetPastEnd, "format error!\n"},
        {"count past the end", hugeImage, "format error!\n"},
        {"truncated", Bytes(good.begin(), good.end() - 3), "format error!\n"},
        {"image outside memory",
         ModuleBuilder().loadAddress(0x3FFFF).image({0x8C, 0x8C}).build(), "Too large address\n"},
        {"name too long", ModuleBuilder().function(std::string(64, 'f'), 0, 1).build(), "format error!\n"},
    };
    for (const auto& c : cases) {
        RecordingPorts ports;
        auto machine = loadMachine(ports, c.module);
        EXPECT_FALSE(machine->state().Loaded) << c.what;
        EXPECT_EQ(ports.output, c.text) << c.what;
        EXPECT_EQ(machine->LoadModuleBytes(good, "/tmp/test.p"), 1) << c.what;
    }
}

TEST(ModuleLoader, RunsTheSmallestModule) {
    const Bytes module = haltModule();
    ASSERT_EQ(module.size(), 44u);
    RecordingPorts ports;
    auto machine = loadMachine(ports, module, {"halt"});
    ASSERT_TRUE(machine->state().Loaded);
    EXPECT_EQ(machine->state().registers[qel::macro::PC], 0x1000u);
    EXPECT_EQ(machine->state().registers[qel::macro::SP], 0x40000u);
    machine->Run(1);
    EXPECT_TRUE(machine->state().Ended);
    EXPECT_EQ(machine->state().ResultWord, 1u);
    EXPECT_EQ(ports.output, "");
}

TEST(ModuleLoader, WritesTheParameterBlock) {
    RecordingPorts ports;
    auto machine = loadMachine(ports, haltModule(), {"abc"});
    // Word 0 holds the count and the pointers start at 4. With one parameter the text begins at
    // 12, so one more word lies between the last pointer and the texts.
    EXPECT_EQ(machine->ReadMemory(0, 4), 1u);
    EXPECT_EQ(machine->ReadMemory(4, 4), 12u);
    EXPECT_EQ(machine->readText(12, 16), "abc");

    auto two = loadMachine(ports, haltModule(), {"prog", "", "x"});
    EXPECT_EQ(two->ReadMemory(0, 4), 3u);
    EXPECT_EQ(two->ReadMemory(8, 4), 0u);  // an empty text takes no space
    EXPECT_EQ(two->readText(two->ReadMemory(4, 4), 16), "prog");
    // 'prog' and its zero take 5 bytes and the empty second text adds none, so the third starts 5
    // after the first.
    EXPECT_EQ(two->ReadMemory(12, 4), two->ReadMemory(4, 4) + 5);

    auto full = loadMachine(ports, haltModule(), std::vector<std::string>(31, "p"));
    EXPECT_TRUE(full->state().Loaded);
    ports.output.clear();
    auto tooMany = loadMachine(ports, haltModule(), std::vector<std::string>(32, "p"));
    EXPECT_FALSE(tooMany->state().Loaded);
    EXPECT_EQ(ports.output, "Parameter list must be less than 32!\n");
    ports.output.clear();
    // With their zeros the two texts come to 2 + 241 = 243 bytes, under 0x100, yet the load is
    // refused: the limit covers more than the texts themselves.
    auto tooLong = loadMachine(ports, haltModule(), {"p", std::string(240, 'x')});
    EXPECT_FALSE(tooLong->state().Loaded);
    EXPECT_EQ(ports.output, "Amount of parameter strings must be less than 0x100 bytes!\n");
}

TEST(ModuleLoader, BuildsTheSymbolTables) {
    // The locals hold two special cases: macro_err at 0x10 must not displace the global MACRO_ERR
    // at 0x3000, and the locals of 'nowhere' match no function yet must not fail the load.
    const Bytes module = ModuleBuilder()
                             .image({0x8C})
                             .triple("t", 1, 2, 3)
                             .function("_main", 0x1000, 0x1040)
                             .function("_other", 0x2000, 0x2010)
                             .pairs("Colors", {{1, 2}})
                             .pairs("COLORS", {{3, 4}})
                             .global("MACRO_ERR", 0x3000)
                             .global("_Handle", 0x3004)
                             .global("_HandleMsgBlock", 0x3008)
                             .global("_HandleMsgBlockPre", 0x3028)
                             .global("table", 0x3100, {{5, 10}, {3}, {2}})
                             .locals("MAIN", {{"macro_err", 0x10, {{1}}}, {"p", 0x14, {{3}, {1}}}})
                             .locals("nowhere", {{"x", 0x20, {{2}}}})
                             .build();
    RecordingPorts ports;
    auto machine = loadMachine(ports, module);
    ASSERT_TRUE(machine->state().Loaded) << ports.output;
    const auto& s = machine->state();
    EXPECT_EQ(s.MacroErrAddress, 0x3000u);
    EXPECT_EQ(s.HandleTableAddress, 0x3004u);
    EXPECT_EQ(s.MsgBlockAddress, 0x3008u);
    EXPECT_EQ(s.MsgBlockPreAddress, 0x3028u);

    const auto& symbols = machine->symbols();
    // 'Colors' and 'COLORS' become one list, as case is ignored, and the later pairs are appended:
    // {1, 2}, {3, 4}.
    ASSERT_EQ(symbols.pairLists().size(), 1u);
    ASSERT_EQ(symbols.pairLists()[0].pairs.size(), 2u);
    EXPECT_EQ(symbols.pairLists()[0].pairs[1].first, 3u);

    // Locals are matched to a function by its plain name: '_main' without the underscore and in
    // capitals.
    const auto& main = symbols.functions()[0];
    EXPECT_EQ(main.plainName, "MAIN");
    ASSERT_NE(main.firstLocal, nullptr);
    EXPECT_EQ(main.firstLocal->name, "macro_err");
    // Bases are compared by address, because variables of a plain type point to one shared base
    // object.
    EXPECT_EQ(main.firstLocal->base, &symbols.wordBase());
    ASSERT_NE(main.firstLocal->next, nullptr);
    EXPECT_EQ(main.firstLocal->next->firstItem->size, 4u);

    // An array of 10 pointers to bytes: 40 bytes, then 4, on the shared byte base.
    const auto* table = symbols.firstGlobal();
    while (table && table->name != "table") table = table->next;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->firstItem->size, 40u);
    EXPECT_EQ(table->firstItem->next->size, 4u);
    EXPECT_EQ(table->base, &symbols.byteBase());
    EXPECT_EQ(symbols.byteBase().next, nullptr);  // the shared base is never relinked
}

TEST(ModuleLoader, FindsTheHandlerFunction) {
    RecordingPorts ports;
    auto machine = loadMachine(ports, ModuleBuilder().image({0x8C}).function("_f", 0x1000, 0x1040).build());
    // For a function from 0x1000 to 0x1040 the first address found is 0x1005, not the start, while
    // the end address itself still belongs to it.
    const struct {
        std::uint32_t address;
        bool found;
    } cases[] = {{0x1004, false}, {0x1005, true}, {0x1040, true}, {0x1041, false}};
    for (const auto& c : cases) EXPECT_EQ(machine->FindFunction(c.address) != nullptr, c.found) << c.address;
}

TEST(ModuleLoader, AbandonsALoadThatExhaustsTheSymbolArena) {
    ModuleBuilder builder;
    builder.image({0x8C});
    // The names alone come to 8000 * 60 = 480,000 characters. The overflow has to end just the
    // load: the checks below still run, whatever 'Exit(1)' in the text says.
    for (int i = 0; i < 8000; ++i) builder.function(std::string(60, 'f'), 0, 1);
    RecordingPorts ports;
    auto machine = loadMachine(ports, builder.build());
    EXPECT_FALSE(machine->state().Loaded);
    EXPECT_EQ(ports.output, "Table overflow. Exit(1).\n");
}

TEST(ModuleLoader, RefusesFilesItCannotOpen) {
    RecordingPorts ports;
    MacroMachine machine(ports.ports);
    machine.setParameters(1, {"x"});
    EXPECT_EQ(machine.LoadModule("/nonexistent/x.p"), 0);
    EXPECT_EQ(ports.output, "Can not open macro '/nonexistent/x.p'\n");
    ports.output.clear();
    EXPECT_EQ(machine.LoadModule("/dev/null"), 0);  // not a regular file
    EXPECT_EQ(ports.output, "Can not open macro '/dev/null'\n");
}

}  // namespace
}  // namespace qel::test::macro

// Loading DWARF 1.1 fixtures through the ELF reader with file type 2, the
// way the reader is reached, and reading back what the database holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/api/cppdb.h"
#include "dwarf1_builder.h"
#include "load_helpers.h"

namespace qel::test::dwarf1 {

// One step of a translated location, as the tests compare them.
struct Step {
    std::uint32_t op, operand1, operand2, count;
    friend bool operator==(const Step&, const Step&) = default;
};


inline constexpr std::int32_t kFileType = core::loaders::kFileTypeElfDwarf1;

class Dwarf1Test : public ::testing::Test {
protected:
    void SetUp() override { initTables(); }
    void TearDown() override {
        LoadDebugInfo::Clear();
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
    }
    static void initTables() {
        ASSERT_EQ(core::SRCLINE_Init(), 1);
        ASSERT_EQ(core::SYMTAB_Init(), 1);
        core::SYMTAB_SetObjectLocalMode(0);
    }
    // Fresh tables and database for a second load in one test.
    void reset() {
        TearDown();
        initTables();
        services = RecordingServices{};
        database = RecordingDatabase{};
    }

    LoadOutcome load(ByteOrder order, const Dwarf1Parts& parts) {
        const BuiltFile file = dwarf1Elf(order, parts);
        LoadOutcome out = loadBytes(file.bytes, services, database, 1, kFileType);
        if (out.ok) LoadDebugInfo::EndAllScopes();
        return out;
    }
    // Just a .debug section.
    LoadOutcome loadDebug(ByteOrder order, const std::vector<std::uint8_t>& debug) {
        Dwarf1Parts parts;
        parts.debug = debug;
        parts.withLine = parts.withSrcinfo = parts.withSfnames = false;
        return load(order, parts);
    }

    RecordingServices services;
    RecordingDatabase database;
};

// Every type, function and variable record under the ids 0 .. `last`, with
// the fields the readers write, one line each: equal texts, equal databases.
std::string dumpDatabase(std::uint32_t last);

}  // namespace qel::test::dwarf1

namespace qel::test::dwarf1 {

// A unit at offset 0 ("u.c", 0x1000..0x1100) around the entries `body`
// writes; its attributes carry the first child past the ids of the
// fundamental types.
template <class Body>
std::vector<std::uint8_t> unitWith(ByteOrder order, Body&& body) {
    DebugWriter w(order);
    w.begin(tag::compile_unit);
    w.string(at::name, "u.c").addr(at::low_pc, 0x1000).addr(at::high_pc, 0x1100).data4(at::language, 1);
    w.string(at::producer, "tests");
    w.parent();
    body(w);
    w.close();
    return w.out.data;
}

}  // namespace qel::test::dwarf1

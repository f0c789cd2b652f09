// Which unit a typed name picks among the loaded units' names.
#include "core/loaders/unit_name_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::core::loaders {
namespace {

const std::vector<UnitName> kUnits = {
    {0x10, "/home/me/fw/src/motor.c"}, {0x20, "/home/me/fw/test/motor.c"}, {0x30, "\\work\\fw\\src\\ring.c"},
    {0x40, "main.c"},                  {0x50, "/home/me/fw/Main.c"},        {0x60, "lib/util.c"},
};

struct MatchCase {
    const char* name;
    std::uint32_t id;  // 0: none chosen
    std::size_t candidates;
};

TEST(UnitNameMatchTest, ATrailingPartOfThePathFromAFolderBoundaryNamesTheUnit) {
    const MatchCase cases[] = {
        {"src/motor.c", 0x10, 1},
        {"/home/me/fw/test/motor.c", 0x20, 1},
        {"test\\motor.c", 0x20, 1},     // either separator
        {"motor.c", 0, 2},               // ambiguous: neither is chosen
        {"fw/src/motor.c", 0x10, 1},
        {"/src/motor.c", 0x10, 1},       // the typed separator is the boundary
        {"c/motor.c", 0, 0},             // "src" is not "c"
        {"otor.c", 0, 0},                // not at a folder boundary
        {"src/ring.c", 0x30, 1},         // stored with the other separator
        {"SRC/RING.C", 0x30, 1},         // the unit-name map's letter folding
        {"main.c", 0x40, 1},             // the whole name wins over the unit it ends
        {"util.c", 0x60, 1},
        {"lib/util.c", 0x60, 1},
        {"/lib/util.c", 0, 0},           // longer than the tail it would have to be
        {"", 0, 0},
        {"/", 0, 0},
        {"x/home/me/fw/src/motor.c", 0, 0},  // one past the whole name
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const UnitMatch match = matchUnitName(kUnits, c.name);
        EXPECT_EQ(match.id, c.id);
        EXPECT_EQ(match.candidates.size(), c.candidates);
    }
}

TEST(UnitNameMatchTest, AnAmbiguousNameListsEveryUnitItFits) {
    const UnitMatch match = matchUnitName(kUnits, "motor.c");
    ASSERT_EQ(match.candidates.size(), 2u);
    EXPECT_EQ(match.candidates[0]->name, "/home/me/fw/src/motor.c");
    EXPECT_EQ(match.candidates[1]->name, "/home/me/fw/test/motor.c");
    EXPECT_EQ(matchUnitName({}, "motor.c").candidates.size(), 0u);
}

}  // namespace
}  // namespace qel::core::loaders

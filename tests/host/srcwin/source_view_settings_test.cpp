/*
 * Checks how a source view's settings are read from and written to a record, one line of numbers
 * parted by commas. A test applies a record to a fresh model and compares the model's values, or
 * has the model write its record and compares the text. The models get empty ports, as these paths
 * need no callback here, and the core is reset before each test.
 */
#include "host/srcwin/source_view_model.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

namespace {

using qel::srcwin::kDisasmMode;
using qel::srcwin::kGroupAddress;
using qel::srcwin::kGroupCode;
using qel::srcwin::kGroupLabel;
using qel::srcwin::kGroupLine;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::srcwin::SourceViewModel;

class SourceViewSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { qel::test::resetFakeCore(); }
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    // The layout is one flat array with three modes to a group, so a flag sits at group * 3 +
    // mode.
    static std::int32_t flag(const SourceViewModel& m, std::int32_t group, std::int32_t mode) {
        return m.layout[std::size_t(group * 3 + mode)];
    }
};

// Fields take effect from the left until one does not parse: in "2,0,x,1" the 0 already clears the
// line flag although x stops the rest. The mode and the widths need more of the record, so with 10
// fields the mode stays 1 and the code width stays 10, despite the 2 and the 14 given.
TEST_F(SourceViewSettingsTest, AViewRecordRestoresWhatParsesWithinTheLimits) {
    struct Case {
        const char* name;
        const char* record;
        std::int32_t mode;
        std::int32_t tab;
        std::int32_t top;
        std::uint32_t address;
        std::int32_t codeWidth;
        std::int32_t lineFlagSource;
    };
    // As constructed: mode 1, tab 8, top line 1, address 0, width 10, line flag 1.
    const Case cases[] = {
        {"all 18", "2,0,1,1,1,0,1,1,14,1,9,4,120,7,120,8,4096,9", kMixMode, 4, 120, 0x1000, 14, 0},
        {"mode 5 becomes source mode", "5,1,1,1,1,0,1,1,10,1,12,8,1,0,1,0,0,0", kSourceMode, 8, 1, 0, 10, 1},
        {"tab 0 becomes 1", "0,1,1,1,1,0,1,1,10,1,12,0,1,0,1,0,0,0", kSourceMode, 1, 1, 0, 10, 1},
        {"tab 40 becomes 32", "0,1,1,1,1,0,1,1,10,1,12,40,1,0,1,0,0,0", kSourceMode, 32, 1, 0, 10, 1},
        {"10 fields set only flags", "2,0,1,1,1,0,1,1,14,1", kDisasmMode, 8, 1, 0, 10, 0},
        {"garbage after field 3", "2,0,x,1", kDisasmMode, 8, 1, 0, 10, 0},
        {"empty", "", kDisasmMode, 8, 1, 0, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row, because a short record keeps what the model held before.
        SourceViewModel m(core_, {}, 64);
        m.ApplyViewRecord(c.record);
        EXPECT_EQ(m.displayMode(), c.mode);
        EXPECT_EQ(m.tabWidth(), c.tab);
        EXPECT_EQ(m.topLine(), c.top);
        EXPECT_EQ(m.topAddress(), c.address);
        EXPECT_EQ(m.codeWidth, c.codeWidth);
        EXPECT_EQ(flag(m, kGroupLine, kSourceMode), c.lineFlagSource);
    }
}

TEST_F(SourceViewSettingsTest, MixedModesCodeAndLabelColumnsFollowDisassemblyMode) {
    SourceViewModel m(core_, {}, 64);
    m.ApplyViewRecord("2,1,1,1,1,0,1,0,10,0,12,8,1,0,1,0,0,0");
    EXPECT_EQ(flag(m, kGroupCode, kMixMode), 0);
    EXPECT_EQ(flag(m, kGroupLabel, kMixMode), 0);
    // A record that does not parse at all still ties them.
    SourceViewModel n(core_, {}, 64);
    // Written straight into the layout, past the record, so that the two flags are not tied by an
    // earlier call. The check compares them with each other and not with a fixed number.
    n.layout[kGroupCode * 3 + kMixMode] = 0;
    n.ApplyViewRecord("junk");
    EXPECT_EQ(flag(n, kGroupCode, kMixMode), flag(n, kGroupCode, kDisasmMode));
}

TEST_F(SourceViewSettingsTest, AWrittenRecordReadsBackTheSame) {
    SourceViewModel m(core_, {}, 64);
    // The address 4294967040 is 0xFFFFFF00, beyond a signed 32-bit number, so it must be read and
    // written unsigned. The tab and the mode lie within their limits, so nothing is adjusted and
    // the text comes back exactly.
    m.ApplyViewRecord("2,0,1,1,0,0,1,1,14,1,9,4,120,7,120,8,4294967040,9");
    EXPECT_EQ(m.topAddress(), 0xFFFFFF00u);
    EXPECT_EQ(flag(m, kGroupAddress, kMixMode), 0);
    const std::string record = m.ViewRecord();
    EXPECT_EQ(record, "2,0,1,1,0,0,1,1,14,1,9,4,120,7,120,8,4294967040,9");
    SourceViewModel n(core_, {}, 64);
    n.ApplyViewRecord(record);
    EXPECT_EQ(n.ViewRecord(), record);
}

}  // namespace

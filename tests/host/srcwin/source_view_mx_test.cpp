// A source view on a target whose instruction lengths follow its M and X
// flags: the moves that disassemble ask the flags with the place, and what
// the dialogs answer (or a cancel, or unreadable flags) decides the move.
#include "host/srcwin/source_view_model.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::srcwin::MxAnswer;
using qel::srcwin::MxFlags;
using qel::srcwin::MxSourceAnswer;
using qel::srcwin::SourceViewModel;
using qel::test::fakeCore;

// What a dialog was asked: which one, the place it was preset with, the
// flags shown and whether they could be changed.
struct Asked {
    char dialog = '-';  // 'D' address, 'P' address or line, 'S' source
    std::int32_t mode = -1;
    std::uint32_t address = 0;
    std::int32_t line = 0;
    MxFlags flags;
    bool enabled = true;
    std::string file;
};

// The tick scene; the target's flags M 1, X 0.
class SourceViewMxTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qelvar-srcmx-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        qel::test::useTickScene(dir_, 40);
        auto& core = fakeCore();
        core.mFlag = 1;
        core.xFlag = 0;
        core.pc = 0x300;
        view_.setMxMode(true);
        view_.setPc(0x300);
        ASSERT_EQ(view_.ChgViewSource("scene.c", 1), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    qel::srcwin::SourceViewPorts ports() {
        qel::srcwin::SourceViewPorts p;
        p.showError = [this] { ++errors_; };
        p.lineMax = [] { return 10; };
        p.setFilename = [this](const std::string& f) { title_ = f; };
        p.askMxAddress = [this](std::uint32_t address, MxFlags flags) {
            asked_ = Asked{'D', -1, address, 0, flags, true, {}};
            return answer_;
        };
        p.askMxPlace = [this](std::int32_t mode, std::uint32_t address, std::int32_t line, MxFlags flags) {
            asked_ = Asked{'P', mode, address, line, flags, true, {}};
            return answer_;
        };
        p.askMxSource = [this](const std::string& file, MxFlags flags, bool enabled) {
            asked_ = Asked{'S', -1, 0, 0, flags, enabled, file};
            return source_;
        };
        return p;
    }

    std::filesystem::path dir_;
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    int errors_ = 0;
    std::string title_;
    Asked asked_;
    std::optional<MxAnswer> answer_;
    std::optional<MxSourceAnswer> source_;
    SourceViewModel view_{core_, ports(), 64};
};

TEST_F(SourceViewMxTest, DisasmModeFromSourceAsksTheFlagsAtTheFirstLineWithCode) {
    struct Case {
        const char* what;
        std::optional<MxAnswer> answer;
        std::uint32_t pc;
        bool flagsUnreadable;
        char asked;
        std::int32_t mode;
        MxFlags flags;
        int errors;
    };
    const Case cases[] = {
        {"OK takes the dialog's flags", MxAnswer{true, 0x100, {0, 1}}, 0x300, false, 'D', kDisasmMode, {0, 1}, 0},
        {"Cancel stays", std::nullopt, 0x300, false, 'D', kSourceMode, {0, 0}, 0},
        {"at the PC the target's flags", std::nullopt, 0x100, false, '-', kDisasmMode, {1, 0}, 0},
        {"flags unreadable", MxAnswer{true, 0x100, {0, 1}}, 0x300, true, '-', kSourceMode, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(view_.ChgViewSource("scene.c", 1), 1);
        view_.setMxFlags(0, 0);
        view_.setPc(c.pc);
        fakeCore().mxFails = c.flagsUnreadable;
        answer_ = c.answer;
        asked_ = Asked{};
        errors_ = 0;
        view_.OnDisasmMode();
        EXPECT_EQ(asked_.dialog, c.asked);
        if (c.asked == 'D') {
            EXPECT_EQ(asked_.address, 0x100u);  // line 3, the first with code from line 1
            EXPECT_EQ(asked_.flags.m, 1);       // the target's flags shown
            EXPECT_EQ(asked_.flags.x, 0);
        }
        EXPECT_EQ(view_.displayMode(), c.mode);
        EXPECT_EQ(std::int32_t(view_.mFlag()), c.flags.m);
        EXPECT_EQ(std::int32_t(view_.xFlag()), c.flags.x);
        EXPECT_EQ(errors_, c.errors);
        // A switch that stopped keeps the file's name as the title.
        EXPECT_EQ(title_, c.mode == kDisasmMode ? "" : fakeCore().fullPath);
    }
}

TEST_F(SourceViewMxTest, MixModeFromSourceTakesALineWithCodeNearTheAnswer) {
    struct Case {
        const char* what;
        std::optional<MxAnswer> answer;
        std::int32_t mode;
        std::int32_t topLine;
    };
    const Case cases[] = {
        {"a line", MxAnswer{false, 4, {1, 1}}, kMixMode, 4},
        {"a line before code", MxAnswer{false, 2, {1, 1}}, kMixMode, 2},
        {"a line after all code", MxAnswer{false, 30, {1, 1}}, kMixMode, 30},
        {"an address with a line", MxAnswer{true, 0x104, {1, 1}}, kMixMode, 4},
        {"an address without a line", MxAnswer{true, 0x204, {1, 1}}, kSourceMode, 5},
        {"Cancel", std::nullopt, kSourceMode, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(view_.ChgViewSource("scene.c", 5), 1);
        view_.setMxFlags(0, 0);
        answer_ = c.answer;
        view_.OnMixMode();
        EXPECT_EQ(asked_.dialog, 'P');
        EXPECT_EQ(asked_.mode, 0);  // opens on the line
        EXPECT_EQ(asked_.line, 5);
        EXPECT_EQ(view_.displayMode(), c.mode);
        EXPECT_EQ(view_.topLine(), c.topLine);
        EXPECT_EQ(view_.mFlag(), c.mode == kMixMode ? 1u : 0u);
        if (c.mode == kMixMode) {
            EXPECT_GT(view_.mix().GetCount(), 0);
        }
    }
}

TEST_F(SourceViewMxTest, ViewAddressAsksTheFlagsWithThePlaceOfTheMode) {
    // Source mode: the line and the address of the nearest line with code.
    answer_ = MxAnswer{false, 12, {1, 0}};
    view_.MxViewAddress();
    EXPECT_EQ(asked_.dialog, 'P');
    EXPECT_EQ(asked_.line, 1);
    EXPECT_EQ(asked_.address, 0x100u);
    EXPECT_EQ(view_.displayMode(), kSourceMode);
    EXPECT_EQ(view_.topLine(), 12);
    EXPECT_EQ(view_.mFlag(), 1u);
    // Past the last line with code the nearest is the line before.
    answer_ = MxAnswer{true, 0x204, {0, 1}};
    view_.MxViewAddress();
    EXPECT_EQ(asked_.address, 0x104u);
    // 0x204 has no line: the fall-back to another mode reads the target's
    // flags again, as every switch of mode does.
    EXPECT_EQ(view_.displayMode(), kDisasmMode);
    EXPECT_EQ(view_.topAddress(), 0x204u);
    EXPECT_EQ(view_.mFlag(), 1u);
    EXPECT_EQ(view_.xFlag(), 0u);
    // Without any line with code the address offered is 0.
    fakeCore().lineToAddr.clear();
    ASSERT_EQ(view_.ChgViewSource("scene.c", 1), 1);
    answer_.reset();
    view_.MxViewAddress();
    EXPECT_EQ(asked_.address, 0u);
    ASSERT_EQ(view_.ChgViewAddr(0x204), 1);
    // Disassembly mode: the top address.
    answer_ = MxAnswer{true, 0x208, {1, 1}};
    view_.MxViewAddress();
    EXPECT_EQ(asked_.dialog, 'D');
    EXPECT_EQ(asked_.address, 0x204u);
    EXPECT_EQ(view_.topAddress(), 0x208u);
    EXPECT_EQ(view_.mFlag(), 1u);
    // Unreadable flags: the error, no question.
    fakeCore().mxFails = true;
    asked_ = Asked{};
    view_.MxViewAddress();
    EXPECT_EQ(asked_.dialog, '-');
    EXPECT_EQ(errors_, 1);
}

TEST_F(SourceViewMxTest, ViewSourceOffersTheFlagsOnlyOutsideSourceMode) {
    source_ = MxSourceAnswer{"scene.c", 4, 0x104, {1, 1}};
    view_.MxViewSource();
    EXPECT_EQ(asked_.dialog, 'S');
    EXPECT_FALSE(asked_.enabled);
    EXPECT_EQ(asked_.file, "scene.c");
    EXPECT_EQ(view_.topLine(), 3);
    ASSERT_EQ(view_.ChgViewAddr(0x204), 1);
    ASSERT_EQ(view_.displayMode(), kDisasmMode);
    source_ = MxSourceAnswer{"scene.c", 4, 0x104, {0, 1}};
    view_.MxViewSource();
    EXPECT_TRUE(asked_.enabled);
    EXPECT_EQ(view_.topAddress(), 0x104u);
    EXPECT_EQ(view_.xFlag(), 1u);
    EXPECT_EQ(view_.mFlag(), 0u);
    // Cancel moves nothing.
    source_.reset();
    view_.MxViewSource();
    EXPECT_EQ(view_.topAddress(), 0x104u);
}

}  // namespace

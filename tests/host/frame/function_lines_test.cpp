// Where a function named in a source view starts in the source, through the
// debugging information of a gcc-built program loaded into the core: a name
// of one function, a name two files' static functions share (the choice
// asked, or cancelled) and an unknown name.
#include "frame_target_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/srcwin/source_view_model.h"
#include "host/srcwin/src_view.h"

#include "core/api/load.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include "host/frame/rundialogs/overloading_dlg.h"

namespace qel::host::test {
namespace {

constexpr const char* kFirst = R"(static int step(int v) {
    return v + 1;
}
int bump(int v) {
    return step(v);
}
)";
constexpr const char* kSecond = R"(int bump(int v);

static int step(int v) {
    return v * 2;
}
int main(void) {
    return step(bump(1));
}
)";

class FunctionLinesTest : public ProgramTargetTest {
protected:
    void SetUp() override {
        ProgramTargetTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        coreFunctions().EXP_Init();
    }
    std::uint32_t lineAddress(const char* file, std::uint32_t line) const {
        std::uint32_t address = 0;
        EXPECT_EQ(LOAD_LineToAddr(file, line, &address), 1) << file << ":" << line;
        return address;
    }
};

TEST_P(FunctionLinesTest, ANameSharedByTwoFunctionsAsksWhichOneIsMeant) {
    if (!loadBuiltProgram({{"first.c", kFirst}, {"second.c", kSecond}})) FAIL() << "gcc -m32 cannot build here";
    // The second file's step starts at its line 3.
    std::uint32_t secondStep = 0;
    for (std::uint32_t line = 3; line <= 4 && !secondStep; ++line)
        LOAD_LineToAddr("second.c", line, &secondStep);
    ASSERT_NE(secondStep, 0u);
    struct Case {
        const char* name;
        std::optional<std::uint32_t> choice;
        int asked;
        std::int32_t found;
        const char* file;
        std::uint16_t line;
    };
    const Case cases[] = {
        {"bump", std::nullopt, 0, 1, "first.c", 4},
        {"step", secondStep, 1, 1, "second.c", 3},
        {"step", std::nullopt, 1, 0, "", 0},  // the choice cancelled
        {"nothing_called_so", secondStep, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.choice ? " chosen" : ""));
        int asked = 0;
        qel::srcwin::SourceViewPorts ports;
        ports.chooseFunction = [&](const std::string& name) {
            EXPECT_EQ(name, c.name);
            ++asked;
            return c.choice;
        };
        qel::srcwin::SourceViewModel model(coreFunctions(), std::move(ports));
        const char* file = nullptr;
        std::uint16_t line = 0;
        EXPECT_EQ(model.FuncToLine(c.name, &file, &line), c.found);
        EXPECT_EQ(asked, c.asked);
        if (c.found) {
            ASSERT_NE(file, nullptr);
            EXPECT_TRUE(std::string(file).ends_with(c.file)) << file;
            EXPECT_EQ(line, c.line);
        }
    }

    // The view asks with the function-select dialog, one row per function.
    CSrcView view;
    int rows = 0;
    QTimer::singleShot(0, [&rows] {
        auto* dialog = qobject_cast<COverloadingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        rows = dialog->List()->count();
        for (int row = 0; row < rows; ++row)
            if (dialog->List()->item(row)->text().contains("step")) dialog->List()->setCurrentRow(row);
        dialog->accept();
    });
    const char* file = nullptr;
    std::uint16_t line = 0;
    EXPECT_TRUE(view.FuncToLine("step", &file, &line));
    EXPECT_EQ(rows, 2);
}

INSTANTIATE_TEST_SUITE_P(Links, FunctionLinesTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

// The add-in table over a stub add-in library and real definition files:
// which entries are kept, that a left-out entry's library never runs, the
// load addresses in the profile, the look-ups by window id, and what the
// menu shows of them.
#include "host/frame/addins/add_in_menu.h"
#include "host/frame/addins/add_in_windows.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>

namespace qel::host::test {
namespace {

struct StubCalls {
    int initialize;
    int initializeOther;
    int create;
    int lastCreated;
    int createResult;
    int enabled;
};

class AddInWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Held for the whole test, so the counters outlive the table's
        // unloading.
        stub_ = ::dlopen(QEL_HOST_STUB_ADD_IN, RTLD_NOW);
        ASSERT_NE(stub_, nullptr) << ::dlerror();
        calls_ = static_cast<StubCalls*>(reinterpret_cast<void* (*)()>(::dlsym(stub_, "stub_add_in_calls"))());
        *calls_ = {0, 0, 0, 0, 1, 1};
    }
    void TearDown() override {
        if (stub_) ::dlclose(stub_);
    }

    // One section per entry; `keys` replaces the usual ones.
    static std::string entry(int n, const std::string& keys) {
        return "[Window" + std::to_string(n) + "]\n" + keys;
    }
    static std::string full(int id, const char* title, int append = 1,
                            const char* initialize = "AddInInitialize") {
        return "Module=stub.so\nTitle=" + std::string(title) + "\nID=" + std::to_string(id) +
               "\nInitialize=" + initialize +
               "\nCreate=AddInCreate\nIsEnableToOpen=AddInIsEnableToOpen\nGetOptionMenuID=AddInGetOptionMenuID\n"
               "Append=" + std::to_string(append) + "\n";
    }
    void read(const std::string& definition) {
        std::ofstream(definition_) << definition;
        table_.Read(definition_, profile_, [](const std::string& module) {
            return module == "stub.so" ? std::filesystem::path(QEL_HOST_STUB_ADD_IN) : std::filesystem::path();
        });
    }

    void* stub_ = nullptr;
    StubCalls* calls_ = nullptr;
    system::TemporaryFolder folder_{"qelvar-addin-"};
    std::filesystem::path definition_ = folder_.path() / "board.def";
    std::filesystem::path profile_ = folder_.path() / "qelvar.ini";
    AddInWindowTable table_;
};

TEST_F(AddInWindows, OnlyCompleteEntriesAreKeptAndOnlyTheyRun) {
    read("[GENERAL]\nWindowCount=6\n" + entry(0, full(41900, "Task Window")) +
         // No ID: left out before its Initialize runs.
         entry(1, "Module=stub.so\nTitle=Lost\nInitialize=AddInInitializeOther\nCreate=AddInCreate\n"
                  "IsEnableToOpen=AddInIsEnableToOpen\nGetOptionMenuID=AddInGetOptionMenuID\n") +
         entry(2, full(-1, "Minus One Window", 1, "AddInInitializeOther")) +
         // One name the library lacks.
         entry(3, "Module=stub.so\nID=41901\nInitialize=AddInInitializeOther\nCreate=AddInCreate\n"
                  "IsEnableToOpen=AddInIsEnableToOpen\nGetOptionMenuID=NoSuchName\n") +
         entry(4, "Module=missing.so\nID=41902\nInitialize=AddInInitializeOther\n") +
         // The same ID again: kept, but the first serves it.
         entry(5, full(41900, "Second Task Window", 0)));
    ASSERT_EQ(table_.entries().size(), 2u);
    EXPECT_EQ(calls_->initialize, 2);
    EXPECT_EQ(calls_->initializeOther, 0);
    EXPECT_EQ(table_.find(41900)->Title, "Task Window");
    EXPECT_EQ(table_.entries()[1]->Append, 0);
    EXPECT_EQ(table_.find(41901), nullptr);
    EXPECT_EQ(table_.hardwareEventModule(), nullptr);

    ASSERT_EQ(table_.skipped().size(), 4u);
    EXPECT_EQ(table_.skipped()[0].reason, "no ID");
    EXPECT_EQ(table_.skipped()[2].reason, "an entry point is missing");
    EXPECT_EQ(table_.skipped()[3].reason, "no library");
    const std::string message = table_.skippedMessage();
    EXPECT_NE(message.find("[Window4] missing.so: no library"), std::string::npos) << message;

    // Every Module value is recorded, a library that did not load as 0.
    const settings::PrivateProfile profile(profile_);
    EXPECT_EQ(profile.getString("DLLBASEADDRESS", "missing.so", ""), "0x00000000");
    EXPECT_NE(profile.getString("DLLBASEADDRESS", "stub.so", ""), "0x00000000");

    // The entry's command creates its window.
    OptionalWindowEntry* tasks = table_.find(41900);
    EXPECT_EQ(tasks->Create(41900), 1);
    EXPECT_EQ(calls_->lastCreated, 41900);
    EXPECT_EQ(tasks->GetOptionMenuID(), 3300u);
}

TEST_F(AddInWindows, NoCountMeansNoEntriesAndNothingRecorded) {
    read("[GENERAL]\nProductName=x\n");
    EXPECT_TRUE(table_.entries().empty());
    EXPECT_TRUE(table_.skippedMessage().empty());
    EXPECT_FALSE(settings::PrivateProfile(profile_).find("DLLBASEADDRESS", "stub.so"));
}

TEST_F(AddInWindows, AHardwareBreakPointWindowGivesTheEventLibrary) {
    read("[GENERAL]\nWindowCount=2\n" + entry(0, full(41900, "Task Window")) +
         entry(1, full(41212, "Hardware Break Point Window")));
    EXPECT_EQ(table_.hardwareEventModule(), table_.find(41212)->module);
    EXPECT_NE(table_.hardwareEventModule(), nullptr);
}

TEST_F(AddInWindows, TheMenuListsAppendedEntriesAndPromptsOpenTheirWindow) {
    read("[GENERAL]\nWindowCount=4\n" + entry(0, full(41900, "Task Window")) +
         entry(1, full(41901, "Hidden Window", 0)) + entry(2, full(41203, "Come Window")) +
         entry(3, full(41900, "Second Task Window")));
    // In table order, the entries with Append 0 left out; a repeated id is
    // listed again, but the first entry serves it.
    EXPECT_EQ(addInMenuItems(table_), (std::vector<AddInMenuItem>{
                                          {41900, "Task Window"}, {41203, "Come Window"}, {41900, "Second Task Window"}}));
    EXPECT_EQ(addInPrompt(41900, "", table_), "Open Task Window");
    EXPECT_EQ(addInPrompt(41901, "", table_), "Open Hidden Window");
    // The program's own prompt wins, also when its status-bar part is empty.
    EXPECT_EQ(addInPrompt(41900, "Own words\nOwn", table_), "Own words");
    EXPECT_EQ(addInPrompt(41203, "\nCome", table_), "");
    EXPECT_EQ(addInPrompt(41999, "", table_), "");
}

TEST(AddInPopupPosition, BeforeTheFirstSeparatorOrNowhere) {
    EXPECT_EQ(addInPopupPosition({"", "C&ustom Windows"}), std::optional<std::size_t>(0));
    EXPECT_EQ(addInPopupPosition({"One", "Two", "", "Three", ""}), std::optional<std::size_t>(2));
    EXPECT_EQ(addInPopupPosition({"One", "Two"}), std::nullopt);
    EXPECT_EQ(addInPopupPosition({}), std::nullopt);
}

TEST(AddInErrorName, TheTitleLosesItsWindowWord) {
    EXPECT_EQ(addInErrorName("Trace Window"), "Trace");
    EXPECT_EQ(addInErrorName(" Window"), "");
    EXPECT_EQ(addInErrorName("Short"), "");
}

}  // namespace
}  // namespace qel::host::test

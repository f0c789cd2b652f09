// The RTOS information in the settings file, loaded against a kernel image
// on qelvarsim: the PID address, the access size, the entry cache through
// %TaskID, the task names, and the task trace colours.
#include "rtos_fixture.h"

#include "addins/rtos/tasktrace/rtos_information.h"
#include "addins/rtos/tasktrace/task_trace_colors.h"
#include "core/api/err.h"
#include "core/api/exp.h"
#include "core/api/load.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"

#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

using qel::test::kCodeBase;

// Stores settings in a profile file inside the test folder and checks what the RTOS information
// code makes of them: validity, dialog contents, the resolved PID address, task entries and trace
// colours. The store helper rewrites the section, and the readers then work from the file.
// LoadRtosInfo evaluates the stored address against the loaded program, so the kernel has to be
// loaded and the settings stored before it runs. ResolveTaskEntry then fills the cache that the
// entry queries read.
class RtosInformationTest : public RtosTargetTest {
protected:
    void SetUp() override {
        RtosTargetTest::SetUp();
        // The base set-up may have skipped or failed without leaving this function, so the state
        // is tested before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
        EXP_Init();  // the full grammar, as the desktop program starts it
    }
    static void store(const char* address, const char* size, const char* entry) {
        // A null key removes the whole section, so nothing from an earlier case survives. After
        // that a null argument means an absent key, while an empty string is stored as an empty
        // value.
        AfxWriteProfileString(kRtosInfoSection, nullptr, nullptr, nullptr);
        if (address) AfxWriteProfileString(kRtosInfoSection, kPidAddressKey, address, nullptr);
        if (size) AfxWriteProfileString(kRtosInfoSection, kPidSizeKey, size, nullptr);
        if (entry) AfxWriteProfileString(kRtosInfoSection, kTaskEntryKey, entry, nullptr);
    }
};

TEST_P(RtosInformationTest, SetOnlyWithAnAddressAndAWholeSize) {
    struct Case {
        const char* address;
        const char* size;
        int set;
        int readSize;
    };
    // The size text must match exactly: a small b or a missing unit reads as -1. The last row
    // shows the two settings are judged apart, since an empty address makes the information unset
    // while the size still reads 1.
    for (const Case& c : {Case{"__RUNtsk", "1B", 1, 1}, Case{"__RUNtsk", "2B", 1, 2}, Case{"__RUNtsk", "4B", 1, 4},
                          Case{"__RUNtsk", "1b", 0, -1}, Case{"__RUNtsk", "1", 0, -1}, Case{"__RUNtsk", nullptr, 0, -1},
                          Case{"", "1B", 0, 1}}) {
        store(c.address, c.size, nullptr);
        EXPECT_EQ(IsRtosInfoSet(), c.set) << c.address << " " << (c.size ? c.size : "none");
        EXPECT_EQ(ReadPidAccessSize(), c.readSize);
    }
    WritePidAccessSize(3);  // writes nothing
    // The 1 comes from the last row of the loop, which stored 1B.
    EXPECT_EQ(ReadPidAccessSize(), 1);
    WritePidAccessSize(2);
    EXPECT_EQ(AfxGetProfileString(kRtosInfoSection, kPidSizeKey, ""), "2B");
    // Sizes the target's unit table names.
    const auto items = pidSizeItems();
    // Fatal on a mismatch, because items 1 and 2 are indexed next.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].name, "Word");
    EXPECT_EQ(items[2].name, "Lword");
    EXPECT_EQ(pidSizeText(4), "Lword");
    EXPECT_EQ(pidSizeText(-1), "");
}

TEST_P(RtosInformationTest, TheDialogOffersDefaultsOnlyWhenNothingIsStored) {
    struct Case {
        const char* address;
        const char* size;
        const char* entry;
        RtosInfoDialogData shown;
    };
    // One stored key is enough to switch all the defaults off: with only the address pid present,
    // size and entry open empty. A stored 2B is shown under its unit name, Word.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, {kDefaultPidAddress, kDefaultPidSize, kDefaultTaskEntry}},
        {"pid", nullptr, nullptr, {"pid", "", ""}},
        {"pid", "2B", "[x]", {"pid", "Word", "[x]"}},
        {nullptr, "4B", nullptr, {"", "Lword", ""}},
    };
    for (const Case& c : cases) {
        store(c.address, c.size, c.entry);
        const RtosInfoDialogData shown = rtosInfoDialogOpening();
        EXPECT_EQ(shown.address, c.shown.address);
        EXPECT_EQ(shown.sizeText, c.shown.sizeText);
        EXPECT_EQ(shown.entry, c.shown.entry);
    }
    const auto items = pidSizeItems();
    EXPECT_EQ(pidSizeItemFor(items, "BYTE"), 0);
    // The match ignores case and accepts a shortened name, so lw finds Lword, while Dword matches
    // no item and gives -1.
    EXPECT_EQ(pidSizeItemFor(items, "lw"), 2);
    EXPECT_EQ(pidSizeItemFor(items, "Dword"), -1);

    // Starts from an empty section, so the unset answer after the refused dialog shows that no
    // usable information was written.
    store(nullptr, nullptr, nullptr);
    EXPECT_FALSE(rtosInfoDialogAccept({"", "Word", "e"}, 2));
    EXPECT_EQ(IsRtosInfoSet(), 0);
    EXPECT_TRUE(rtosInfoDialogAccept({"__RUNtsk", "Word", "e"}, 2));
    EXPECT_EQ(IsRtosInfoSet(), 1);
    // What is stored is the short form 2B, not the Word the dialog shows.
    EXPECT_EQ(AfxGetProfileString(kRtosInfoSection, kPidSizeKey, ""), "2B");
    EXPECT_EQ(AfxGetProfileString(kRtosInfoSection, kTaskEntryKey, ""), "e");
}

TEST_P(RtosInformationTest, EntriesResolveThroughTaskIdOnce) {
    KernelImage image = qel::test::sampleKernel();
    ASSERT_TRUE(loadKernel(image));
    store("__RUNtsk", "1B", kDefaultTaskEntry);
    LoadRtosInfo();
    std::uint32_t runTask = 0;
    // The expected address is taken from the loaded program's symbols, so it follows wherever the
    // build placed the variable.
    ASSERT_EQ(LOAD_SymToVal(0, "__RUNtsk", &runTask), 1);
    EXPECT_EQ(GetPidAddress(), runTask);
    EXPECT_EQ(GetPidAccessSize(), 1);
    struct Case {
        int id;
        int cached;
        const char* name;
    };
    // Ids 1 to 255 are cached even when no label matches the entry, as with 3 and 255, which show
    // dashes. 256 and -1 lie just outside the range and are not cached.
    for (const Case& c : {Case{1, 1, "(_start)"}, Case{2, 1, "(worker)"}, Case{3, 1, "(--------)"},
                          Case{255, 1, "(--------)"}, Case{256, 0, "(--------)"}, Case{-1, 0, "(--------)"}}) {
        ResolveTaskEntry(c.id);
        std::uint32_t entry = 0;
        EXPECT_EQ(GetCachedTaskEntry(c.id, entry), c.cached) << c.id;
        std::string text;
        GetTaskNameText(c.id, text);
        EXPECT_EQ(text, c.name) << c.id;
    }
    std::uint32_t entry = 0;
    ASSERT_EQ(GetCachedTaskEntry(2, entry), 1);
    EXPECT_EQ(entry, kCodeBase + 1);

    // An address that does not evaluate (a program without the kernel)
    // matches no write, and no message is shown.
    store("no_such_symbol", "1B", "");
    // The recorder is installed around LoadRtosInfo alone. The local pointer keeps it alive after
    // it is removed, so its calls can be read at the end.
    auto ui = std::make_shared<qel::ui::RecordingUiServices>();
    qel::ui::installUiServices(ui);
    LoadRtosInfo();
    qel::ui::installUiServices(nullptr);
    EXPECT_EQ(GetPidAddress(), 0x1000000u);
    // Task 2 was cached a moment ago, so this shows that loading the information again empties the
    // cache.
    EXPECT_EQ(GetCachedTaskEntry(2, entry), 0);
    ResolveTaskEntry(2);  // an empty expression resolves nothing
    EXPECT_EQ(GetCachedTaskEntry(2, entry), 0);
    EXPECT_TRUE(ui->callsOf(qel::ui::UiCall::Kind::MessageBox).empty());
}

TEST_P(RtosInformationTest, ColoursLoadHexadecimalAndSaveTheSectionAfresh) {
    // The colour table is shared by the whole process, so the case begins from the defaults and
    // restores them at its end.
    taskTraceColors() = defaultTaskTraceColors();
    AfxWriteProfileString(kTaskTraceColorSection, nullptr, nullptr, nullptr);
    AfxWriteProfileString(kTaskTraceColorSection, "COLOR_RUN", "ff", nullptr);
    AfxWriteProfileString(kTaskTraceColorSection, "COLOR_MARKER_S", "green", nullptr);
    AfxWriteProfileString(kTaskTraceColorSection, "MINE", "1", nullptr);
    LoadTaskTraceColors();
    EXPECT_EQ(taskTraceColors()[kColorRun], 0x0000FFu);
    // The text green is not hexadecimal, and the entry holds 0x0000FF instead of dropping to 0.
    EXPECT_EQ(taskTraceColors()[kColorMarkerS], 0x0000FFu);
    SaveTaskTraceColors();
    // Saving removes the section before writing, so the foreign key is lost, while colours that
    // were never stored appear with their current values as lower-case hexadecimal.
    EXPECT_EQ(AfxGetProfileString(kTaskTraceColorSection, "MINE", "gone"), "gone");
    EXPECT_EQ(AfxGetProfileString(kTaskTraceColorSection, "COLOR_TIP_MCUEXE", ""), "c080ff");
    EXPECT_EQ(AfxGetProfileString(kTaskTraceColorSection, "COLOR_RUN", ""), "ff");
    TaskTraceColors colors = taskTraceColors();
    // Filling with 7 shows which slots a reset touches: the first keeps its 7 and the next four
    // take new values. The status reset below then changes the first.
    colors.fill(7);
    resetOtherColors(colors);
    EXPECT_EQ(colors, (TaskTraceColors{7, 0x0000FF, 0x0000FF, 0xFF0000, 0xC080FF}));
    resetTaskStatusColors(colors);
    EXPECT_EQ(colors[kColorRun], 0u);
    taskTraceColors() = defaultTaskTraceColors();
}

INSTANTIATE_TEST_SUITE_P(Links, RtosInformationTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test

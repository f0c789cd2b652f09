// A window library linked against the frame library, loaded the way the
// add-in table loads one, runs against the application this program set up:
// the process holds one frame library, whichever way a library reaches it.
#include "host/frame/addins/add_in_windows.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>

namespace qel::host::test {
namespace {

struct Seen {
    const void* app;
    char applicationName[64];
    char definitionFile[256];
    const void* document;
    int created;
};

constexpr std::int32_t kWindowId = 41930;

class WindowLibraryBinding : public ::testing::Test {
protected:
    void SetUp() override {
        app_.SetApplicationName("Bound Host");
        app_.SetDefFilename(definition_.string());
        app_.RecentDownloads().clear();
        std::ofstream(definition_) << "[GENERAL]\nWindowCount=1\n[Window0]\nModule=window.so\nTitle=Bound Window\n"
                                   << "ID=" << kWindowId << "\nInitialize=WindowLibraryInitialize\n"
                                   << "Create=WindowLibraryCreate\nIsEnableToOpen=WindowLibraryIsEnableToOpen\n"
                                   << "GetOptionMenuID=WindowLibraryGetOptionMenuID\nAppend=1\n";
        table_.Read(definition_, profile_, [](const std::string& module) {
            return module == "window.so" ? std::filesystem::path(QEL_HOST_STUB_WINDOW_LIBRARY)
                                         : std::filesystem::path();
        });
        ASSERT_EQ(table_.entries().size(), 1u) << table_.skippedMessage();
        // The table's module stays loaded; this only reaches it.
        library_ = ::dlopen(QEL_HOST_STUB_WINDOW_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        seen_ = static_cast<Seen*>(reinterpret_cast<void* (*)()>(::dlsym(library_, "stub_window_library_seen"))());
    }
    void TearDown() override {
        if (library_) ::dlclose(library_);
        app_.SetApplicationName("");
        app_.SetDefFilename("");
        app_.RecentDownloads().clear();
    }

    CVqbCoreApp& app_ = vqbApp();
    system::TemporaryFolder folder_{"qelvar-winlib-"};
    std::filesystem::path definition_ = folder_.path() / "board.def";
    std::filesystem::path profile_ = folder_.path() / "qelvar.ini";
    AddInWindowTable table_;
    void* library_ = nullptr;
    Seen* seen_ = nullptr;
};

TEST_F(WindowLibraryBinding, ItsInitializeSeesTheApplicationThisProgramSetUp) {
    EXPECT_EQ(seen_->app, &app_);
    EXPECT_STREQ(seen_->applicationName, "Bound Host");
    EXPECT_EQ(seen_->definitionFile, definition_.string());
    // Looked up in the library's own dependencies, not the program's: the
    // frame library it was linked against is the one this program runs.
    EXPECT_EQ(::dlsym(library_, "_Z6vqbAppv"), reinterpret_cast<void*>(&vqbApp));
}

TEST_F(WindowLibraryBinding, TheWindowItCreatesWorksOnThisProgramsDocumentAndLists) {
    OptionalWindowEntry* entry = table_.find(kWindowId);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Create(kWindowId), 1);
    EXPECT_EQ(seen_->created, kWindowId);
    ASSERT_NE(app_.GetDocument(), nullptr);
    EXPECT_EQ(seen_->document, app_.GetDocument());
    ASSERT_EQ(app_.RecentDownloads().size(), 1);
    EXPECT_EQ(app_.RecentDownloads().GetAt(0)->file, "/tmp/created-by-window-library.abs");
    EXPECT_EQ(app_.RecentDownloads().GetAt(0)->mode, 2);
}

}  // namespace
}  // namespace qel::host::test

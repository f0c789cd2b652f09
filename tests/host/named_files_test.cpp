// Files the desktop opens because a person named them (source files in the
// editor and their share lock, break files, shortcut files) given a FIFO, a
// link to one, a folder or a device: each is refused at once, and none
// waits in open() for a writer that never comes.
#include "host/frame/shortcuts/shortcut_file.h"
#include "host/srcwin/break_file.h"
#include "host/srcwin/file_access.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "platform/system/temporary_files.h"
#include "tests/host/qt_application_fixture.h"
#include "tests/support/fifo_trap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace qel::host::test {
namespace {

struct Opener {
    const char* what;
    // True when it refused the file.
    std::function<bool(const std::filesystem::path&)> refuses;
};

const Opener kOpeners[] = {
    {"the source editor's load",
     [](const std::filesystem::path& p) {
         ensureQApplication();
         SourceEditCtrl editor;
         return editor.LoadFile(p.string()) == 0;
     }},
    {"the test for a file another editor holds",
     [](const std::filesystem::path& p) { return !srcwin::FileAccess::IsAlreadyOpenFile(p.string()); }},
    {"the share lock on a source file",
     [](const std::filesystem::path& p) {
         srcwin::FileAccess access;
         return !access.SetShareReadFile(p.string());
     }},
    {"a break file",
     [](const std::filesystem::path& p) {
         std::string failure;
         return !readBreakFile(p, failure) && !failure.empty();
     }},
    {"a shortcut file",
     [](const std::filesystem::path& p) {
         ShortcutTable table;
         return static_cast<bool>(readShortcutFile(p, table));
     }},
};

class NamedFileNotAFile : public ::testing::TestWithParam<Opener> {
protected:
    system::TemporaryFolder folder_{"qelvar-named-"};
};

TEST_P(NamedFileNotAFile, IsRefusedAtOnce) {
    const Opener& opener = GetParam();
    qel::test::FifoTrap fifo(folder_.path() / "named.fifo");
    ASSERT_TRUE(fifo);
    const auto link = folder_.path() / "named.c";
    std::filesystem::create_symlink(fifo.path(), link);
    for (const auto& name : {fifo.path(), link}) {
        SCOPED_TRACE(name.string());
        bool refused = false;
        EXPECT_TRUE(fifo.returnsByItself([&] { refused = opener.refuses(name); }))
            << opener.what << " waited in open() for a writer";
        EXPECT_TRUE(refused) << opener.what;
    }
    const auto folder = folder_.path() / "folder";
    std::filesystem::create_directory(folder);
    for (const std::filesystem::path& name : {folder, std::filesystem::path("/dev/null"), std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(name.string());
        EXPECT_TRUE(opener.refuses(name)) << opener.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Openers, NamedFileNotAFile, ::testing::ValuesIn(kOpeners),
                         [](const ::testing::TestParamInfo<Opener>& info) { return "Opener" + std::to_string(info.index); });

}  // namespace
}  // namespace qel::host::test

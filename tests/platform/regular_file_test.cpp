// The platform's openers of named files (and the settings readers built on
// them: settings, definition and watch files) given a FIFO, a link to one, a
// folder or a device: each refuses it at once with its reason, none waits in
// open() for a writer that never comes.
#include "platform/settings/private_profile.h"
#include "platform/system/bounded_file_reader.h"
#include "platform/system/regular_file.h"
#include "platform/system/regular_file_stream.h"
#include "platform/system/temporary_files.h"
#include "platform/system/unique_file.h"
#include "tests/support/fifo_trap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>

namespace qel::system {
namespace {

// One way of opening a file by name, wrapped so that each opener gives the same kind of result
// whatever its own interface looks like.
struct Opener {
    const char* what;
    // The reason it gave when it refused the file; nothing when it took it.
    std::function<std::optional<std::string>(const std::filesystem::path&)> refusal;
};

const Opener kOpeners[] = {
    {"openRegularFile for reading",
     [](const std::filesystem::path& p) -> std::optional<std::string> {
         std::string reason;
         // The descriptor is a temporary, so a file that was taken is closed again before the
         // lambda returns.
         if (openRegularFile(p, reason)) return std::nullopt;
         return reason;
     }},
    {"openRegularFile for writing",
     [](const std::filesystem::path& p) -> std::optional<std::string> {
         std::string reason;
         // Write-only is a case of its own: a plain open() of a FIFO for writing waits for a
         // reader rather than a writer.
         if (openRegularFile(p, reason, O_WRONLY)) return std::nullopt;
         return reason;
     }},
    {"openRegularStream",
     [](const std::filesystem::path& p) -> std::optional<std::string> {
         std::string reason;
         if (UniqueFile(openRegularStream(p, reason))) return std::nullopt;
         return reason;
     }},
    {"BoundedFileReader",
     [](const std::filesystem::path& p) -> std::optional<std::string> {
         BoundedFileReader reader(p, 1 << 20);
         // The refusal is asked for after readAll(), not after construction, so this case covers
         // opening and reading together.
         if (reader.readAll()) return std::nullopt;
         return reader.reason();
     }},
    {"RegularFileStream",
     [](const std::filesystem::path& p) -> std::optional<std::string> {
         RegularFileStream in(p);
         if (in) return std::nullopt;
         return in.reason();
     }},
    {"settings, definition and watch files",
     [](const std::filesystem::path& p) -> std::optional<std::string> {
         if (settings::PrivateProfile(p).snapshot()) return std::nullopt;
         // snapshot() gives no reason here, so a fixed word stands for it and satisfies the check
         // for a non-empty reason.
         return "unreadable";
     }},
};

class NamedNotAFile : public ::testing::TestWithParam<Opener> {
protected:
    // GoogleTest builds a new fixture for each opener, so the fixed names used below never meet
    // those of another case.
    TemporaryFolder folder_{"qelregular"};
};

TEST_P(NamedNotAFile, IsRefusedAtOnceWithItsReason) {
    const Opener& opener = GetParam();
    qel::test::FifoTrap fifo(folder_.path() / "named.fifo");
    ASSERT_TRUE(fifo);
    const auto link = folder_.path() / "named.ini";
    std::filesystem::create_symlink(fifo.path(), link);
    // The link is tried as well because open() follows it and would wait on the FIFO behind it
    // just the same.
    for (const auto& name : {fifo.path(), link}) {
        SCOPED_TRACE(name.string());
        // Declared outside the lambda so that the answer can be checked once the call has come
        // back; it stays empty if the opener took the FIFO.
        std::optional<std::string> refusal;
        EXPECT_TRUE(fifo.returnsByItself([&] { refusal = opener.refusal(name); }))
            << opener.what << " waited in open() for a writer";
        ASSERT_TRUE(refusal) << opener.what << " took a FIFO";
        EXPECT_FALSE(refusal->empty());
    }
    const auto folder = folder_.path() / "folder";
    std::filesystem::create_directory(folder);
    // /dev/zero never reaches an end, so an opener that took it could not read it whole.
    for (const std::filesystem::path& name : {folder, std::filesystem::path("/dev/null"), std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(name.string());
        const auto refusal = opener.refusal(name);
        ASSERT_TRUE(refusal) << opener.what << " took " << name;
        EXPECT_FALSE(refusal->empty());
    }
    // A regular file is taken.
    const auto file = folder_.path() / "file.ini";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the opener looks.
    std::ofstream(file) << "[A]\nb=1\n";
    EXPECT_FALSE(opener.refusal(file)) << opener.what;
}

// Named by index, from Opener0 on, because the texts in what hold spaces and commas, which
// GoogleTest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Openers, NamedNotAFile, ::testing::ValuesIn(kOpeners),
                         [](const ::testing::TestParamInfo<Opener>& info) { return "Opener" + std::to_string(info.index); });

TEST(RegularFileOpener, TellsAFolderAndAMissingFileFromTheRest) {
    TemporaryFolder folder("qelregular");
    std::string reason;
    EXPECT_FALSE(openRegularFile(folder.path(), reason));
    // errno is part of the result: a folder gives EISDIR, a missing file ENOENT and a device
    // EINVAL. It is read straight after the call, before another one can change it.
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(reason, "a folder, not a file");
    EXPECT_FALSE(openRegularFile(folder.path() / "none", reason));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(openRegularFile("/dev/null", reason));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(reason, "not a regular file");
    // What it gives back waits on reads as any file's descriptor does.
    const auto file = folder.path() / "file";
    std::ofstream(file) << "x";
    const UniqueFd fd = openRegularFile(file, reason);
    ASSERT_TRUE(fd);
    // Should fcntl fail, its -1 has all bits set, so the check fails as well instead of passing by
    // accident.
    EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace qel::system

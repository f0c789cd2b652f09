// A program, symbol or firmware file named by a user, a program or a client
// may be a FIFO, a folder or a device. Every reader of the core refuses it
// at once with its "cannot open" failure: none waits in open() for a writer
// that never comes, none reads a device's endless bytes.
#include "core/api/load.h"
#include "core/api/p.h"
#include "core/loaders/binary_reader.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/load_error.h"
#include "core/loaders/load_kinds.h"
#include "core/loaders/reader_entries.h"
#include "core/loaders/srecord_reader.h"
#include "core/loaders/whole_file.h"
#include "core/target/control/connection.h"
#include "core/target/error_state.h"
#include "pipeline_fixture.h"
#include "tests/support/fifo_trap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace qel::core::loaders {
namespace {

using test::PipelineTest;

// What each opener does with the name: true when it refused it as a file it
// cannot open.
struct Opener {
    const char* what;
    std::function<bool(const std::string& path)> refuses;
};

// A reader that throws its failure refuses with 1551.
bool throwsCannotOpen(const std::function<void()>& read) {
    try {
        read();
    } catch (const CLoadError& error) {
        return error.number() == load_errors::kCannotOpen;
    }
    return false;
}

bool loadRefused(const std::string& path, std::int32_t fileType) {
    errorState().setError(0);
    return LOAD_File(path.c_str(), "", 4, fileType, -1, nullptr, 0, "", "Qelvar") == 0 &&
           errorState().error() == std::uint32_t(load_errors::kCannotOpen) && path == errorState().text(0);
}

const Opener kOpeners[] = {
    {"load of an S-record file", [](const std::string& p) { return loadRefused(p, file_types::kSRecord); }},
    {"load of an ELF file", [](const std::string& p) { return loadRefused(p, file_types::kElfDwarf2); }},
    {"load of an IEEE-695 file", [](const std::string& p) { return loadRefused(p, file_types::kIeee695); }},
    {"load of an assembler's files", [](const std::string& p) { return loadRefused(p, file_types::kAssemblerSet); }},
    {"load of a binary file", [](const std::string& p) { return loadRefused(p, file_types::kBinary); }},
    {"whole-file reader", [](const std::string& p) { return !readWholeFile(p); }},
    {"S-record reader",
     [](const std::string& p) {
         DownloadImage image;
         return throwsCannotOpen([&] { SRecordReader(&image).read(p); });
     }},
    {"Intel HEX reader",
     [](const std::string& p) {
         DownloadImage image;
         return throwsCannotOpen([&] { IntelHexReader(&image).read(p); });
     }},
    {"binary reader",
     [](const std::string& p) {
         DownloadImage image;
         return !BinaryReader(&image).read(p, 0);
     }},
    {"ELF reader",
     [](const std::string& p) {
         return throwsCannotOpen([&] { readElfFile(p, file_types::kElfDwarf2, 15, nullptr); });
     }},
    {"IEEE-695 reader", [](const std::string& p) { return throwsCannotOpen([&] { readIeee695File(p, 0, nullptr); }); }},
    {"assembler's symbol file reader",
     [](const std::string& p) { return throwsCannotOpen([&] { readAssemblerSymbolFile(p, 0); }); }},
    {"firmware file", [](const std::string& p) { return !control::readFirmwareIdentity(p); }},
    {"P_fopen for reading", [](const std::string& p) { return P_fopen(p.c_str(), "rb") == nullptr; }},
    {"P_fopen for writing", [](const std::string& p) { return P_fopen(p.c_str(), "w") == nullptr; }},
    {"P_fopen for appending", [](const std::string& p) { return P_fopen(p.c_str(), "a") == nullptr; }},
};

class NotAFile : public PipelineTest, public ::testing::WithParamInterface<Opener> {};

TEST_P(NotAFile, IsRefusedAtOnce) {
    const Opener& opener = GetParam();
    qel::test::FifoTrap fifo(folder_.path("program.fifo"));
    ASSERT_TRUE(fifo);
    const std::filesystem::path linkToFifo = folder_.path("program.elf");
    std::filesystem::create_symlink(fifo.path(), linkToFifo);
    const std::filesystem::path folder = folder_.path("folder.elf");
    std::filesystem::create_directory(folder);
    for (const std::filesystem::path& name : {fifo.path(), linkToFifo}) {
        SCOPED_TRACE(name.string());
        bool refused = false;
        EXPECT_TRUE(fifo.returnsByItself([&] { refused = opener.refuses(name.string()); }))
            << opener.what << " waited in open() for a writer";
        EXPECT_TRUE(refused) << opener.what;
    }
    for (const std::filesystem::path& name : {folder, std::filesystem::path("/dev/null"), std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(name.string());
        EXPECT_TRUE(opener.refuses(name.string())) << opener.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Openers, NotAFile, ::testing::ValuesIn(kOpeners),
                         [](const ::testing::TestParamInfo<Opener>& info) { return "Opener" + std::to_string(info.index); });

}  // namespace
}  // namespace qel::core::loaders

// Shared pieces of the loader tests: a temporary folder, memory images made
// by the system's own tools, and the bytes an image holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/loaders/download_image.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"

namespace qel::core::loaders::test {

class TempFolder {
public:
    TempFolder();
    std::string path(const std::string& name) const { return (folder_.path() / name).string(); }

private:
    system::TemporaryFolder folder_;
};

std::vector<std::uint8_t> readBytes(const std::string& path);
std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);
// Runs a shell command; true when it exited with 0.
bool run(const std::string& command);

// Every byte of an image by address; a later block wins where blocks overlap.
using ByteMap = std::map<std::uint32_t, std::uint8_t>;
ByteMap bytesOf(const DownloadImage& image);
ByteMap bytesAt(std::uint32_t start, const std::vector<std::uint8_t>& bytes);

// A small C program compiled by the system's compiler; its .text section is
// what the memory images made from it hold.
class ToolProgram {
public:
    explicit ToolProgram(const TempFolder& folder);
    bool ok() const { return ok_; }
    // The object file converted by objcopy with `arguments` into `name`.
    std::string convert(const std::string& arguments, const std::string& name) const;
    const std::vector<std::uint8_t>& text() const { return text_; }

private:
    const TempFolder& folder_;
    std::string object_;
    std::vector<std::uint8_t> text_;
    bool ok_ = false;
};

// The program, compiled once per test process.
const ToolProgram& toolProgram();

// A small C program with DWARF 2 information (a global `counter`, nested
// lexical blocks in `main`) built by gcc -m32 with its code at 0x10000,
// once per test process; empty when 32-bit programs cannot be built here.
const std::string& dwarfProgram();

// Installs recording UI services for one test and puts the console ones back.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::shared_ptr<ui::RecordingUiServices> ui_;
};

}  // namespace qel::core::loaders::test

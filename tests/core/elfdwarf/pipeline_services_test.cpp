// The reader inside the loaders' own image and progress dialog.
#include <gtest/gtest.h>

#include <memory>

#include "core/loaders/download_image.h"
#include "core/loaders/elf/elf_pipeline_services.h"
#include "elf_builder.h"
#include "load_helpers.h"
#include "platform/ui/recording_ui_services.h"

namespace qel::test {
namespace {

using core::loaders::ByteOrder;

// Loads built ELF files through the loaders' image and progress services, then checks the
// resulting blocks and entry point, or the number of the CLoadError thrown. SetUp installs a
// recording UI and initialises the line and symbol tables before the load; TearDown undoes this in
// reverse order.
class PipelineServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        ASSERT_EQ(core::SRCLINE_Init(), 1);
        ASSERT_EQ(core::SYMTAB_Init(), 1);
        // As the load dispatcher sets it before the ELF reader runs.
        core::SYMTAB_SetObjectLocalMode(0);
    }
    void TearDown() override {
        core::SYMTAB_Clear();
        core::SRCLINE_Clear();
        ui::installUiServices(nullptr);
    }
    // Kept beside the installed pointer so that a test can press Cancel on the same object.
    std::shared_ptr<ui::RecordingUiServices> ui_;
    RecordingDatabase database;
};

TEST_F(PipelineServicesTest, SegmentsBecomeBlocksOfTheImage) {
    core::loaders::DownloadImage image;
    core::loaders::ElfPipelineServices services(&image);
    const auto file = sampleProgram(ByteOrder::Big).bytes;
    try {
        ASSERT_TRUE(recordedElfLoadBytes(file, 3, 1, services, database));
    } catch (const core::loaders::CLoadError& e) {
        FAIL() << e.number() << " " << e.text();
    }
    // Fatal on a mismatch, because front() and back() below are undefined for an empty list.
    ASSERT_EQ(image.count(), 2u);
    EXPECT_EQ(image.blocks().front().GetStart(), 0x1000u);
    EXPECT_EQ(image.blocks().back().GetEnd(), 0x2003u);
    EXPECT_EQ(services.entryPoint(), 0x1000u);
}

TEST_F(PipelineServicesTest, CancelInTheDialogStopsTheLoad) {
    core::loaders::DownloadImage image;
    core::loaders::ElfPipelineServices services(&image);
    ui_->cancelProgress();
    try {
        recordedElfLoadBytes(sampleProgram(ByteOrder::Little).bytes, 3, 1, services, database);
        // Reached only when the load returns instead of throwing, whatever it returns.
        ADD_FAILURE();
    } catch (const core::loaders::CLoadError& e) {
        EXPECT_EQ(e.number(), 1553);
    }
}

TEST_F(PipelineServicesTest, SegmentBeyondTheAddressSpaceIsRefused) {
    // The 32 bytes would occupy 0xFFFFF0 to 0x100000F, so the section starts below 0x1000000 and
    // ends above it.
    BuiltSection text{".text", 1, 6, 0xFFFFF0, std::vector<std::uint8_t>(32, 0), 0, 0};
    const auto file = buildElf(ByteOrder::Little, {text}, {1}, 0);
    core::loaders::DownloadImage image;
    core::loaders::ElfPipelineServices services(&image);
    try {
        recordedElfLoadBytes(file.bytes, 3, 1, services, database);
        ADD_FAILURE();
    } catch (const core::loaders::CLoadError& e) {
        EXPECT_EQ(e.number(), 1552);
    }
}

}  // namespace
}  // namespace qel::test

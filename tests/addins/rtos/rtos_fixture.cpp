#include "rtos_fixture.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "core/api/err.h"
#include "core/api/load.h"

#include "platform/system/temporary_files.h"

#include <QWidget>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace qel::rtos::test {
namespace {

// Most cases load the same few images, and a build of one is two runs of
// gcc, most of a case's processor time: on a busy machine they were most
// of the run. An image built once is copied for every later load of it, in
// the program's run; its units keep the names of that first build.
std::optional<std::filesystem::path> buildOnce(const KernelImage& image, const std::filesystem::path& folder,
                                               const std::string& name) {
    static const system::TemporaryFolder built{"qelvar-kernel-images-"};
    static std::map<std::string, std::filesystem::path> programs;
    const std::string text = qel::test::buildText(image);
    auto found = programs.find(text);
    if (found == programs.end()) {
        const auto elf =
            qel::test::buildKernelImage(image, built.path(), "kernel" + std::to_string(programs.size() + 1));
        if (!elf) return std::nullopt;
        found = programs.emplace(text, *elf).first;
    }
    std::filesystem::create_directories(folder);
    const auto copy = folder / (name + ".elf");
    std::filesystem::copy_file(found->second, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

}  // namespace

void RtosTargetTest::SetUp() {
    FrameTargetTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(connect({}));
    ASSERT_TRUE(rtosLibrary().attach());
    forgetLabels();
}

void RtosTargetTest::TearDown() {
    LOAD_Inval();
    LOAD_Init();
    forgetLabels();
    rtosLibrary().reset();
    FrameTargetTest::TearDown();
}

bool RtosTargetTest::loadKernel(const KernelImage& image) {
    if (!loadKernelUnannounced(image)) return false;
    // What the library does when the document announces a load.
    forgetLabels();
    return true;
}

bool RtosTargetTest::loadKernelUnannounced(const KernelImage& image) {
    const std::string name = "kernel" + std::to_string(++serial_);
    const auto elf = buildOnce(image, folder_.path(), name);
    if (!elf) {
        ADD_FAILURE() << "gcc -m32 is not usable";
        return false;
    }
    constexpr std::int32_t kLoadModule = 4;
    constexpr std::int32_t kElfDwarf2 = 3;
    constexpr std::int32_t kSectionsCrossType = 10;
    if (LOAD_File(elf->c_str(), "", kLoadModule, kElfDwarf2, kSectionsCrossType, nullptr, 0, "", "Qelvar") != 1) {
        ADD_FAILURE() << "load failed with " << ERR_GetErrID();
        return false;
    }
    return true;
}

void RtosTargetTest::grab(QWidget* widget, const std::string& name) {
    ASSERT_TRUE(widget->grab().save(QString::fromStdString(artifact(name).string())));
}

}  // namespace qel::rtos::test

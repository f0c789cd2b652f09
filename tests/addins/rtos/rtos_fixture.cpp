#include "rtos_fixture.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "core/api/err.h"
#include "core/api/load.h"

#include <QWidget>

namespace qel::rtos::test {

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
    const auto elf = qel::test::buildKernelImage(image, folder_.path(), name);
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

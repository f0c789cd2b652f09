// A connected qelvarsim with the library bound to the core linked into this
// program, and kernel images built by gcc -m32 and loaded as the person
// loads a program.
#pragma once

#include "tests/host/frame/frame_target_fixture.h"
#include "tests/support/kernel_image/kernel_image.h"

#include <string>

class QWidget;

namespace qel::rtos::test {

using qel::test::KernelImage;

class RtosTargetTest : public host::test::FrameTargetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the image and loads it with its download (load kind 4); false
    // (with a test failure) when either fails.
    bool loadKernel(const KernelImage& image);
    // The same without the document's load hint: the library's label cache
    // still holds the previous program's labels.
    bool loadKernelUnannounced(const KernelImage& image);
    // The widget's picture saved under the test artifacts.
    void grab(QWidget* widget, const std::string& name);

    int serial_ = 0;
};

}  // namespace qel::rtos::test

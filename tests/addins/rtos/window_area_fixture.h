// The library's windows opened through its exports into a window area shown
// offscreen, with the user's settings in the test's folder.
#pragma once

#include "rtos_fixture.h"

#include <QMdiArea>

#include <memory>

namespace qel::rtos::test {

class RtosWindowTest : public RtosTargetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The area of that size, shown and handed to the application, with the
    // run state read afresh.
    void showArea(int width, int height);
    // The area's windows closed and deleted, and the area taken back.
    void closeArea();

    std::unique_ptr<QMdiArea> area_;
};

}  // namespace qel::rtos::test

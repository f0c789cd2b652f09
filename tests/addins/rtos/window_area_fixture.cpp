/*
 * Gives each window test its own settings file and an MDI area that the application uses while the
 * test runs.
 */
#include "window_area_fixture.h"

#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"

#include <QApplication>

namespace qel::rtos::test {

void RtosWindowTest::SetUp() {
    RtosTargetTest::SetUp();
    // A skip or fatal failure in the base only returns from the base's own SetUp, so it is checked
    // again here.
    if (IsSkipped() || HasFatalFailure()) return;
    vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
}

void RtosWindowTest::TearDown() {
    closeArea();
    RtosTargetTest::TearDown();
}

void RtosWindowTest::showArea(int width, int height) {
    area_ = std::make_unique<QMdiArea>();
    area_->resize(width, height);
    area_->show();
    vqbApp().SetMDIClient(area_.get());
    host::runStateCache().reset();
}

void RtosWindowTest::closeArea() {
    if (area_) area_->closeAllSubWindows();
    // Closed windows may wait for deferred deletion; this carries it out while the area still
    // exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vqbApp().SetMDIClient(nullptr);
    area_.reset();
}

}  // namespace qel::rtos::test

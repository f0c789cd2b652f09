// Dialogs driven offscreen over a connected qelvarsim with the full
// expression grammar, as start-up turns it on.
#pragma once

#include "tests/host/frame/frame_target_fixture.h"

#include "host/frame/app/core_functions.h"

#include <QString>
#include <QWidget>

namespace qel::host::test {

class ConnectedDialogTest : public ProgramTargetTest {
protected:
    void SetUp() override {
        ProgramTargetTest::SetUp();
        if (IsSkipped()) return;
        coreFunctions().EXP_Init();
        ASSERT_TRUE(connect({}));
    }
    void saveShot(QWidget& widget, const char* name) {
        widget.grab().save(QString::fromStdString(artifact(name).string()));
    }
};

}  // namespace qel::host::test

// What the dump and memory window tests share: a Dulo program built and
// loaded on qelvarsim, the settings file, recorded message boxes, a shown
// main frame, and opening a window through its command with the address
// dialog answered.
#pragma once

// Clicks travel as the window system's do, so that a grab of the mouse
// decides where the release goes.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "tests/host/datawin/answer_next.h"
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dump/dump_view_model.h"
#include "host/datawin/memory/memory_view_model.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/download/load_file.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/vqb_core_wnd.h"

#include "core/api/in1.h"
#include "core/api/load.h"
#include "platform/ui/recording_ui_services.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace qel::host::test {

class MemoryWindowsTest : public ProgramTargetTest {
protected:
    explicit MemoryWindowsTest(int frameHeight) : frameHeight_(frameHeight) {}

    void SetUp() override {
        ProgramTargetTest::SetUp();
        if (IsSkipped()) return;
        coreFunctions().EXP_Init();
        const auto built = buildDuloProgram(folder_.path() / "dulo");
        if (!built) FAIL() << "gcc -m32 is not usable here";
        profile_ = folder_.path() / "qelvar.ini";
        std::ofstream(profile_) << "[OTHER]\nFMT=3\nOMF=15\n";
        vqbApp().SetProfileFile(profile_);
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        ASSERT_TRUE(connect({}));
        ASSERT_EQ(IN1_Put_reg(17, 0x4000), 1);
        ASSERT_EQ(Utility::LoadFile(built->string().c_str(), 4), 1);
        ASSERT_EQ(LOAD_SymToVal(1, "counter", &counter_), 1);
        MemoryViewModel::ForgetChosenAddress();
        DumpViewModel::ForgetChosenAddress();
        vqbApp().CreateWindowTemplates();
        frame_ = std::make_unique<CMainFrame>();
        frame_->resize(1000, frameHeight_);
        frame_->show();
    }
    void TearDown() override {
        frame_.reset();
        ui::installUiServices(nullptr);
        vqbApp().SetProfileFile({});
        ProgramTargetTest::TearDown();
    }
    // Opens a window through its command, the address dialog answered;
    // `dialogCheck` looks at the dialog first.
    template <class View>
    View* open(std::uint32_t command, const QString& address, const QString& length,
               std::function<void(CDispAddressDlg&)> dialogCheck = {}) {
        answerNext<CDispAddressDlg>([address, length, dialogCheck](CDispAddressDlg& dialog) {
            if (dialogCheck) dialogCheck(dialog);
            dialog.AddressBox()->setEditText(address);
            dialog.LengthBox()->setCurrentIndex(dialog.LengthBox()->findText(length));
        });
        if (!frame_->router().run(command)) return nullptr;
        QApplication::processEvents();
        auto* frame = qobject_cast<CVqbCoreWnd*>(frame_->mdiArea()->activeSubWindow());
        auto* view = frame ? qobject_cast<View*>(frame->View()) : nullptr;
        if (view) view->Model().setErrors(recordingErrors());
        return view;
    }
    void broadcast(long event) { vqbApp().GetDocument()->UpdateAllViews(nullptr, event); }
    // A press and a release at the point of a view's client area.
    static void click(QWidget* client, QPoint at) {
        QTest::mousePress(client, Qt::LeftButton, {}, at);
        QTest::mouseRelease(client, Qt::LeftButton, {}, at);
    }
    // The title of the dialog a double click at the point opens, closed
    // unanswered; empty when none opened.
    static QString dialogOfDoubleClick(QWidget* client, QPoint at) {
        QString title;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&title, &watch] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                title = modal->windowTitle();
                modal->close();
                watch.stop();
            }
        });
        watch.start();
        QTest::mouseDClick(client, Qt::LeftButton, {}, at);
        return title;
    }

    std::filesystem::path profile_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::unique_ptr<CMainFrame> frame_;
    std::uint32_t counter_ = 0;

private:
    int frameHeight_;
};

}  // namespace qel::host::test

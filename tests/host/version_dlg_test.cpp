/*
 * Checks which modules and files the version dialog lists, in what order and under which paths,
 * and how the warning box turns an answer into a result. The fixture gives the application real
 * loaded libraries and a definition file in a temporary folder. collectRows() puts the program,
 * the framework, the core and the GUI library first, then the files the definition names, and
 * drops repeats by path. The modules must be set before rows are collected and are cleared again
 * after each test. The warning test replaces the user interface services with a recorder, so no
 * one has to answer.
 */
#include "host/frame/dialogs/version_dlg.h"
#include "host/frame/dialogs/version_rows.h"
#include "host/frame/dialogs/warn_dlg.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/ui/recording_ui_services.h"
#include "qt_application_fixture.h"
#include "tests/support/loaded_library.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTreeWidget>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using namespace qel::host;
using qel::host::test::QtWidgetTest;

// The two libraries are members, so they are constructed before SetUp() passes their handles to
// the application and destroyed only after TearDown() has cleared them there.
class VersionDialogTest : public QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        definition_ = folder_.path() / "qelvar.def";
        vqbApp().SetModules(core_.get(), gui_.get(), nullptr, nullptr);
    }
    void TearDown() override {
        // Cleared before the base class tears down, so the application does not keep this test's
        // handles for the next one.
        vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
        QtWidgetTest::TearDown();
    }
    // Writes to the test's own definition file, not to the profile. COUNT and the numbered DLL
    // keys all go into the OTHERDLL section.
    void define(const char* key, const char* value) {
        AfxWriteProfileString("OTHERDLL", key, value, definition_.c_str());
    }
    // The framework library, loaded with this program as with the desktop one.
    static std::string frameworkPath() {
        // RTLD_NOLOAD returns a handle only if the library is already in the process, so this
        // lookup never loads it. A successful call still adds a reference, which the dlclose()
        // below gives back.
        void* framework = dlopen("libqelvarframe.so", RTLD_LAZY | RTLD_NOLOAD);
        const std::string path = modulePath(framework);
        if (framework) dlclose(framework);
        return path;
    }
    static std::vector<std::string> paths(const VersionRows& rows) {
        std::vector<std::string> result;
        for (const ModuleRow& row : rows.rows()) result.push_back(row.path);
        return result;
    }

    qel::test::LoadedLibrary core_{"libqelvardll.so"};
    qel::test::LoadedLibrary gui_{"libqelvargui.so"};
    std::filesystem::path definition_;
};

TEST_F(VersionDialogTest, LoadedModulesWithoutMacroEngine) {
    const VersionRows rows = CVersionDlg::collectRows(definition_, {});
    // dlopen() with a null name gives the handle of the main program, whose row comes first.
    const std::string program = modulePath(dlopen(nullptr, RTLD_LAZY));
    EXPECT_EQ(paths(rows), (std::vector<std::string>{program, frameworkPath(), modulePath(core_.get()),
                                                     modulePath(gui_.get())}));
    EXPECT_EQ(rows.rows()[1].version, QELVAR_MODULE_VERSION_FOR_TEST);
    // A library without a version export shows an empty version.
    EXPECT_EQ(rows.rows()[2].version, "");
}

TEST_F(VersionDialogTest, OtherFilesSkipEmptyKeysAndDuplicates) {
    // COUNT 4 covers DLL0 to DLL3. DLL1 is empty and DLL2 repeats DLL0, so only flash.so and
    // missing.so add rows, resolved against the program's folder. Both add-ins passed below are
    // already listed as modules and add none, which makes 4 + 2 = 6 rows.
    define("COUNT", "4");
    define("DLL0", "tools/flash.so");
    define("DLL1", "");
    define("DLL2", "tools/flash.so");
    define("DLL3", "missing.so");
    // An add-in listed twice appears once.
    const VersionRows rows = CVersionDlg::collectRows(definition_, {gui_.get(), core_.get()});
    const std::string folder = AfxGetModuleDirectory();
    std::vector<std::string> expected{modulePath(dlopen(nullptr, RTLD_LAZY)), frameworkPath(),
                                      modulePath(core_.get()), modulePath(gui_.get()),
                                      folder + "/tools/flash.so", folder + "/missing.so"};
    EXPECT_EQ(paths(rows), expected);
    EXPECT_EQ(rows.rows()[4].version, "");  // listed though it does not exist

    CVersionDlg dialog(definition_, {});
    EXPECT_EQ(dialog.windowTitle(), "Version");
    // The same six rows as above, though no add-ins are passed this time.
    EXPECT_EQ(dialog.ModuleList()->topLevelItemCount(), 6);
    EXPECT_EQ(dialog.DebuggerVersion()->text(), "Qelvar Debugger V.1.00 Release 1");
    dialog.show();
    qel::host::test::saveScreenshot(dialog, "version-dialog.png");
}

// The loader names the libraries it finds through the program's run path
// ".../bin/../lib/...", and a definition file may name a file with "./" or
// "../": the dialog shows each file once, by its plain path.
TEST_F(VersionDialogTest, EachFileIsListedOnceByItsPlainPath) {
    const std::filesystem::path folder = AfxGetModuleDirectory();
    const std::filesystem::path gui = modulePath(gui_.get());
    // An empty path would make the relative name below meaningless, so the test stops here.
    ASSERT_FALSE(gui.empty());
    define("COUNT", "2");
    // The GUI library now arrives three ways: as a module, as an add-in and as a "./" path from
    // the definition file. Only one row may remain, which works only if paths are normalised
    // before they are compared.
    define("DLL0", ("./" + std::filesystem::relative(gui, folder).string()).c_str());
    define("DLL1", "tools/../flash.so");
    const VersionRows rows = CVersionDlg::collectRows(definition_, {gui_.get()});
    const auto shown = paths(rows);
    for (const auto& path : shown)
        EXPECT_EQ(path, std::filesystem::path(path).lexically_normal().string()) << "listed as " << path;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), gui.lexically_normal().string()), 1) << "the GUI library";
    EXPECT_EQ(shown.back(), (folder / "flash.so").lexically_normal().string());
    EXPECT_EQ(shown.size(), 5u);  // program, framework, core, GUI library, flash.so
}

TEST_F(VersionDialogTest, WarningAsksYesOrNo) {
    auto ui = std::make_shared<qel::ui::RecordingUiServices>();
    qel::ui::installUiServices(ui);
    // Answers are used in the order they are queued, one for each DoModal() call.
    ui->queueAnswer(qel::ui::Answer::Yes);
    ui->queueAnswer(qel::ui::Answer::No);
    CWarnDlg question("Delete all break points?");
    EXPECT_EQ(question.DoModal(), CWarnDlg::kYes);
    EXPECT_EQ(question.DoModal(), CWarnDlg::kNo);
    const auto calls = ui->callsOf(qel::ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].title, "Warning");
    EXPECT_EQ(calls[0].text, "Delete all break points?");
    EXPECT_EQ(calls[0].buttons, qel::ui::Buttons::YesNo);
    EXPECT_EQ(calls[0].icon, qel::ui::Icon::Question);
    // Takes the recorder out again, so that later tests do not run against it.
    qel::ui::installUiServices(nullptr);
}

}  // namespace

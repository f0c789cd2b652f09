/*
 * Brings up and takes down what a frame test needs around a connected target: a Qt application,
 * the core's entry points bound from the running program itself, and a settings profile in the
 * test's own folder. Each derived fixture's SetUp runs its base's first and returns early if that
 * skipped, while the TearDowns run in the reverse order. Dialog refusals go into one list of
 * strings, which the tests compare by prefix.
 */
#include "frame_target_fixture.h"

#include "host/frame/app/counting_application.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/run_state.h"

#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "tests/host/program_fixture.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace qel::host::test {

namespace {
// QApplication keeps references to argc and argv, so they live at namespace scope and outlast each
// test's application.
int argc = 1;
char programName[] = "host_frame_tests";
char* argv[] = {programName, nullptr};
}  // namespace

void FrameTargetTest::SetUp() {
    TargetTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked about here
    // before more is built.
    if (IsSkipped()) return;
    // Qt's file dialogs keep their history in the user's settings folder,
    // and Qt reads where that is once a process: one folder for the program.
    static const system::TemporaryFolder configHome("qelvar-frame-config-");
    ::setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
    application_ = std::make_unique<qel::host::CountingApplication>(argc, argv);
    // The core is linked into this program: its entry points are found in
    // the program itself, as start-up finds them in the core library.
    self_ = ::dlopen(nullptr, RTLD_NOW);
    vqbApp().SetModules(self_, nullptr, nullptr, nullptr);
    vqbApp().SetInitial(0);
}

// Runs after a skipped SetUp too, hence the null check on the handle. The modules are unset before
// dlclose, and the application goes last.
void FrameTargetTest::TearDown() {
    vqbApp().SetProfileFile({});
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    vqbApp().SetInitial(1);
    runStateCache().reset();
    if (self_) ::dlclose(self_);
    TargetTest::TearDown();
    application_.reset();
}

DialogErrors FrameTargetTest::recordingErrors() {
    DialogErrors errors;
    errors.showCurrent = [this] { refusals_.push_back("current " + std::to_string(ERR_GetErrID())); };
    errors.show = [this](int number) { refusals_.push_back("error " + std::to_string(number)); };
    errors.showValue = [this](int number, std::uint32_t value) {
        refusals_.push_back("error " + std::to_string(number) + " value " + std::to_string(value));
    };
    errors.showDetail = [this](int number, const std::string& detail) {
        refusals_.push_back("error " + std::to_string(number) + ": " + detail);
    };
    errors.beep = [this] { refusals_.push_back("beep"); };
    return errors;
}

// The size assertion returns from this function only; it guards the index below it. A prefix such
// as "error 2200" also accepts an entry that goes on with a value or detail.
void FrameTargetTest::expectRefusal(std::string_view prefix) const {
    if (prefix.empty()) {
        EXPECT_TRUE(refusals_.empty()) << refusals_.front();
        return;
    }
    ASSERT_EQ(refusals_.size(), 1u);
    EXPECT_TRUE(refusals_[0].starts_with(prefix)) << refusals_[0];
}

std::filesystem::path FrameTargetTest::artifact(const std::string& name) const {
    const std::filesystem::path folder(QEL_TEST_ARTIFACTS);
    std::filesystem::create_directories(folder);
    return folder / name;
}

void FirstProgramTest::SetUp() {
    FrameTargetTest::SetUp();
    if (IsSkipped()) return;
    program_ = (folder_.path() / "first_program.elf").string();
    // The single quotes keep a path with spaces one shell word; only exit status 0 counts as
    // built.
    const std::string build =
        "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" + program_ + "' 2>/dev/null";
    built_ = std::system(build.c_str()) == 0;
    useElfSettings();
}

void FrameTargetTest::useElfSettings() {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed over.
    std::ofstream(folder_.path() / "qelvar.ini") << "[OTHER]\nFMT=3\nOMF=15\n";
    vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
}

bool FrameTargetTest::waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so a condition met by the last event pass still counts after the deadline.
    return done();
}

std::uint32_t FrameTargetTest::pc() {
    std::uint32_t value = 0;
    EXPECT_EQ(IN1_Get_PC(&value), 1);
    return value;
}

void ProgramTargetTest::TearDown() {
    forgetProgram();
    FrameTargetTest::TearDown();
}

void ProgramTargetTest::forgetProgram() {
    LOAD_Inval();
    LOAD_Init();
    // Files kept beside the program (watch points) would go to its folder,
    // which goes with the test.
    EVT_SetLoadfile("", 0);
}

bool ProgramTargetTest::loadBuiltProgram(const std::vector<std::pair<std::string, std::string>>& files,
                                         const std::string& level) {
    const std::string elf = buildProgram(folder_.path(), files, level);
    // An empty path means the build failed, and then no load is tried.
    return !elf.empty() && loadProgram(self_, elf);
}

}  // namespace qel::host::test

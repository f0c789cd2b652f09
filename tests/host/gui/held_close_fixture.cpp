// The held-close cases' process: one application, the example program
// built once, and each case's desktop over a fresh simulator in settings of
// its own.
#include "tests/host/gui/held_close_fixture.h"

namespace qel::host::test {

void HeldClose::initTestCase() {
    program_ = root_.path() / "first_program.elf";
    if (!buildExampleProgram(program_)) QSKIP("gcc -m32 is not usable here");
}

void HeldClose::init() {
    ++run_;
    useOwnUserFolders(root_.path());
    vqbApp().Reset();
    // A case that ends with the target running leaves that state in the
    // process; the next case's desktop starts over a fresh simulator.
    runStateCache().reset();
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
}

void HeldClose::cleanup() {
    sim_.reset();
    vqbApp().Reset();
    ui::installUiServices(nullptr);
}

}  // namespace qel::host::test

int main(int argc, char** argv) {
    qel::host::CountingApplication application(argc, argv);
    qel::host::test::HeldClose tests;
    return QTest::qExec(&tests, argc, argv);
}

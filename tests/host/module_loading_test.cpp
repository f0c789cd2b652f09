// The definition file and the libraries it names: the choice of the file,
// the product name, and every way a bad file ends start-up with one clear
// message and no other setting changed.
#include "host/frame/app/definition_file.h"
#include "host/frame/profile/profile_location.h"
#include "platform/settings/private_profile.h"
#include "tests/host/startup_fixture.h"

#include <dlfcn.h>
#include <fstream>

namespace qel::host::test {
namespace {

// Adds a counting chooser and access to the program's own settings to the start-up fixture. Two
// files in settings_ must be kept apart: qelvar.ini, which holds the remembered definition file,
// and the product's own, which ProfilePath() names once the product is known.
class ModuleLoading : public StartupTest {
protected:
    // The chooser the dialog would be: records that it was asked and
    // answers as given.
    CVqbCoreApp::DefinitionChooser chooser(std::optional<std::string> answer) {
        // The answer is copied into the function, while the count lives in the fixture and so adds
        // up over several LoadModules calls in one test.
        return [this, answer](const DefinitionFileSelection&) {
            ++asked_;
            return answer;
        };
    }
    settings::PrivateProfile own() const { return settings::PrivateProfile(settings_ / "qelvar.ini"); }
    int asked_ = 0;
};

TEST_F(ModuleLoading, LoadsTheThreeLibrariesAndNotesWhereEachWent) {
    writeDefinition(QEL_HOST_STUB_CORE_FULL, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_LACKING_CMD_INIT);
    // A chooser that answers nothing ends the start with 0, so the 1 here already shows that its
    // answer was not used.
    ASSERT_EQ(vqbApp().LoadModules(chooser(std::nullopt), false), 1);
    EXPECT_EQ(asked_, 0) << "a remembered choice asks nothing";
    EXPECT_EQ(vqbApp().ApplicationName(), "qeltest");
    EXPECT_EQ(vqbApp().ProfilePath(), settings_ / "qeltest.ini");
    EXPECT_EQ(userProfilePath("qelvar"), vqbApp().ProfilePath()) << "where the terminal session looks";
    EXPECT_EQ(vqbApp().GetDefFilename(), (bin_ / "target.def").string());
    EXPECT_NE(vqbApp().GetVqbDllInstance(), nullptr);
    EXPECT_NE(vqbApp().GetVqbGuiDllInstance(), nullptr);
    EXPECT_NE(vqbApp().GetParlexDllInstance(), nullptr);
    EXPECT_EQ(vqbApp().GetYBEngineDllInstance(), nullptr);
    const settings::PrivateProfile profile(vqbApp().ProfilePath());
    // Noted once the start is known to go on: a start that hands its
    // request to the running instance writes nothing.
    EXPECT_TRUE(profile.keyNames("DLLBASEADDRESS").empty());
    vqbApp().WriteHeldStartupWrites();
    EXPECT_EQ(profile.keyNames("DLLBASEADDRESS").size(), 3u) << "no entry for an engine not named";
    const std::string value = profile.getString("DLLBASEADDRESS", QEL_HOST_STUB_CORE_FULL);
    // rfind with position 0 matches only at the very start, which makes this a prefix test. The
    // address after it can differ from run to run, so it is not compared.
    EXPECT_EQ(value.rfind("0x", 0), 0u) << value;
    EXPECT_TRUE(messages().empty());
}

TEST_F(ModuleLoading, PlainNamesComeFromTheLibraryFolderBesideBin) {
    // The first two links go into the library folder and the third beside the definition file, so
    // one start covers both places where a plain name is found.
    std::filesystem::create_symlink(QEL_HOST_STUB_CORE_FULL, lib_ / "libcore.so");
    std::filesystem::create_symlink(QEL_HOST_STUB_GUI_FULL, lib_ / "libgui.so");
    std::filesystem::create_symlink(QEL_HOST_STUB_GUI_FULL, bin_ / "libparlex_here.so");
    writeDefinition("libcore.so", "libgui.so", "libparlex_here.so");
    ASSERT_EQ(vqbApp().LoadModules(nullptr, false), 1) << ::testing::PrintToString(messages());
    Dl_info info{};
    // dladdr gives the path of the library that holds the symbol. Getting the link's path in lib_
    // back shows that the plain name was looked up there.
    ASSERT_NE(dladdr(dlsym(vqbApp().GetVqbDllInstance(), "qel_stub_entry"), &info), 0);
    EXPECT_EQ(std::filesystem::path(info.dli_fname), lib_ / "libcore.so");
}

TEST_F(ModuleLoading, AnEngineThatIsMissingIsNotedAsNull) {
    writeDefinition(QEL_HOST_STUB_CORE_FULL, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_FULL, "/nowhere/libyb.so");
    // Unlike a missing core or GUI library, a missing engine does not end the start: the result is
    // 1, no message appears, and a zero address is noted under the engine's name.
    ASSERT_EQ(vqbApp().LoadModules(nullptr, false), 1);
    EXPECT_EQ(vqbApp().GetYBEngineDllInstance(), nullptr);
    vqbApp().WriteHeldStartupWrites();
    EXPECT_EQ(settings::PrivateProfile(vqbApp().ProfilePath())
                  .getString("DLLBASEADDRESS", "/nowhere/libyb.so"),
              "0x00000000");
    EXPECT_TRUE(messages().empty());
}

struct BadDefinition {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* text;     // "{core}" and "{gui}" stand for the stand-in libraries
    const char* message;  // "{def}" stands for the definition file's path
};

// Takes WithParamInterface rather than TestWithParam, because the fixture is already a gtest Test
// and a second Test base would be ambiguous.
class BadDefinitions : public ModuleLoading, public ::testing::WithParamInterface<BadDefinition> {};

TEST_P(BadDefinitions, EndStartUpWithOneMessageAndNoLibraryKey) {
    // Replaces each mark wherever it stands, so "{def} is not found." becomes the full path of
    // target.def and " is not found.". The search starts again from the front after each
    // replacement, so a value must not contain its own mark.
    auto expand = [&](std::string text) {
        const std::pair<const char*, std::string> marks[] = {
            {"{core}", QEL_HOST_STUB_CORE_FULL}, {"{gui}", QEL_HOST_STUB_GUI_FULL},
            {"{def}", (bin_ / "target.def").string()}};
        for (const auto& [mark, value] : marks)
            for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
                text.replace(at, std::string(mark).size(), value);
        return text;
    };
    // The "x" libraries are never loaded: the next line writes the case's text over the same
    // target.def.
    writeDefinition("x", "x", "x");
    writeProgramFile("target.def", expand(GetParam().text));
    EXPECT_EQ(vqbApp().LoadModules(nullptr, false), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{expand(GetParam().message)});
    EXPECT_EQ(ui_->beeps(), 1);
    const settings::PrivateProfile profile(vqbApp().ProfilePath());
    EXPECT_TRUE(profile.keyNames("DLLBASEADDRESS").empty());
    // A failed start leaves the remembered choice alone: the same file is still named and NextHide
    // is still 1.
    EXPECT_EQ(own().getString("Setting", "DefFileName"), (bin_ / "target.def").string());
    EXPECT_EQ(own().getInt("Setting", "NextHide", -1), 1);
}

// Each row fails at VQBDLL, before the GUI library matters. A file that exists but is no library
// gets the same message as an absent one, while a name that climbs out with "../" gets its own. In
// the garbled row the section lacks its closing bracket and the key its equals sign, so it reads
// like a file with no key.
INSTANTIATE_TEST_SUITE_P(
    Table, BadDefinitions,
    ::testing::Values(
        BadDefinition{"empty_file", "", "[DLLNAME] VQBDLL in {def} names no library."},
        BadDefinition{"missing_core_key", "[DLLNAME]\nVQBGUI={gui}\nPARLEX={gui}\n",
                      "[DLLNAME] VQBDLL in {def} names no library."},
        BadDefinition{"empty_core_value", "[DLLNAME]\nVQBDLL=\nVQBGUI={gui}\n",
                      "[DLLNAME] VQBDLL in {def} names no library."},
        BadDefinition{"absent_library", "[DLLNAME]\nVQBDLL=libnothere.so\n",
                      "libnothere.so is not found."},
        BadDefinition{"climbing_name", "[DLLNAME]\nVQBDLL=../../etc/libx.so\n",
                      "[DLLNAME] VQBDLL in {def} leaves its folder: ../../etc/libx.so"},
        BadDefinition{"garbled_lines", "[DLLNAME\nVQBDLL {core}\n=\n\x01\x02\n",
                      "[DLLNAME] VQBDLL in {def} names no library."},
        BadDefinition{"not_a_library", "[DLLNAME]\nVQBDLL={def}\n", "{def} is not found."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleLoading, FailureAfterTheCoreKeepsWhatLoadedForTheShutDown) {
    writeDefinition(QEL_HOST_STUB_CORE_FULL, "libnothere.so", QEL_HOST_STUB_GUI_FULL);
    EXPECT_EQ(vqbApp().LoadModules(nullptr, false), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"libnothere.so is not found."});
    // The core was loaded before the GUI library failed, and its handle is kept so that
    // FreeLibraries can release it, report it by the name the definition gave, and clear the
    // handle.
    EXPECT_NE(vqbApp().GetVqbDllInstance(), nullptr);
    std::vector<std::string> freed;
    vqbApp().FreeLibraries(&freed);
    EXPECT_EQ(freed, std::vector<std::string>{QEL_HOST_STUB_CORE_FULL});
    EXPECT_EQ(vqbApp().GetVqbDllInstance(), nullptr);
}

TEST_F(ModuleLoading, NoProductNameRunsAsTheDefault) {
    writeDefinition(QEL_HOST_STUB_CORE_FULL, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_FULL);
    // Writes target.def again with [DLLNAME] alone. With no ProductName, both the application's
    // name and its settings file fall back to vq_dove.
    writeProgramFile("target.def", std::string("[DLLNAME]\nVQBDLL=") + QEL_HOST_STUB_CORE_FULL +
                                       "\nVQBGUI=" + QEL_HOST_STUB_GUI_FULL +
                                       "\nPARLEX=" + QEL_HOST_STUB_GUI_FULL + "\n");
    ASSERT_EQ(vqbApp().LoadModules(nullptr, false), 1);
    EXPECT_EQ(vqbApp().ApplicationName(), "vq_dove");
    EXPECT_EQ(vqbApp().ProfilePath(), settings_ / "vq_dove.ini");
}

// The product name names the settings file in the user's settings folder: a
// name that is no plain file name would put it elsewhere.
TEST_F(ModuleLoading, AProductNameThatIsNoPlainFileNameRunsAsTheDefault) {
    // Taken as it stands, "../escape" would give a settings file one folder above settings_, and
    // "/tmp/elsewhere" would replace the folder altogether, since joining a path with an absolute
    // one drops the left side.
    for (const char* name : {"", "../escape", "/tmp/elsewhere", "sub/name", ".", ".."}) {
        const auto file = writeProgramFile("product.def", std::string("[GENERAL]\nProductName=") + name + "\n");
        EXPECT_EQ(productName(file), "vq_dove") << name;
    }
    const auto plain = writeProgramFile("product.def", "[GENERAL]\nProductName= my board \n");
    // The spaces around the name are trimmed, the one inside it is kept.
    EXPECT_EQ(productName(plain), "my board");
}

TEST_F(ModuleLoading, SelectionIsAskedUnlessRememberedAndPresentWithoutCtrl) {
    writeDefinition(QEL_HOST_STUB_CORE_FULL, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_FULL);
    // With these two, more than one definition file is left even after target.def is removed
    // below. A single one would be taken without asking.
    writeProgramFile("second.def", "");
    writeProgramFile("third.def", "");
    // Ctrl held: asked even though the choice is remembered.
    EXPECT_EQ(vqbApp().LoadModules(chooser(std::nullopt), true), 0);
    EXPECT_EQ(asked_, 1);
    EXPECT_TRUE(messages().empty()) << "cancelling says nothing";

    // The remembered file is gone: asked.
    std::filesystem::remove(bin_ / "target.def");
    EXPECT_EQ(vqbApp().LoadModules(chooser(std::nullopt), false), 0);
    EXPECT_EQ(asked_, 2);

    // NextHide off: asked.
    writeDefinition(QEL_HOST_STUB_CORE_FULL, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_FULL);
    // target.def has just been written again, so NextHide at 0 is the only reason left to ask.
    own().putInt("Setting", "NextHide", 0);
    EXPECT_EQ(vqbApp().LoadModules(chooser(std::string()), false), 0) << "an empty choice ends";
    EXPECT_EQ(asked_, 3);
}

TEST_F(ModuleLoading, ASingleDefinitionFileIsTakenAndRemembered) {
    writeDefinition(QEL_HOST_STUB_CORE_FULL, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_FULL);
    // NextHide at 0 would have the choice asked, but target.def is the only definition file, so it
    // is taken without the chooser.
    own().putInt("Setting", "NextHide", 0);
    ASSERT_EQ(vqbApp().LoadModules(chooser(std::nullopt), false), 1);
    EXPECT_EQ(asked_, 0);
    // The fallback differs from the expected value, -1 here and 0 after the write, so a missing
    // key cannot pass for a stored one.
    EXPECT_EQ(own().getInt("Setting", "NextHide", -1), 0) << "stored before the start is known to go on";
    vqbApp().WriteHeldStartupWrites();
    EXPECT_EQ(own().getInt("Setting", "NextHide", 0), 1);
    EXPECT_EQ(own().getString("Setting", "DefFileName"), (bin_ / "target.def").string());
}

TEST_F(ModuleLoading, SelectionListsDefinitionFilesAndTakesNamesFromTheProgramFolder) {
    writeProgramFile("b.def", "");
    writeProgramFile("a.def", "");
    writeProgramFile("notes.txt", "");
    // A folder ending in .def must not be listed, and neither must the text file. The names come
    // back in order although b.def was written first.
    std::filesystem::create_directory(bin_ / "dir.def");
    std::filesystem::create_directories(settings_);
    const DefinitionFileSelection selection(bin_, settings_ / "qelvar.ini");
    EXPECT_EQ(selection.files(), (std::vector<std::string>{"a.def", "b.def"}));
    EXPECT_FALSE(selection.takesSingleFile());
    EXPECT_EQ(selection.accept("", 1), std::nullopt);
    // accept() turns the plain name into a full path in the program folder and keeps the 0 as the
    // NextHide to store; nothing reaches the settings file until rememberChoice().
    EXPECT_EQ(selection.accept("b.def", 0), (bin_ / "b.def").string());
    EXPECT_EQ(own().getString("Setting", "DefFileName"), "") << "stored before the start is known to go on";
    selection.rememberChoice();
    EXPECT_EQ(own().getString("Setting", "DefFileName"), (bin_ / "b.def").string());
    EXPECT_EQ(own().getInt("Setting", "NextHide", -1), 0);
    // An absolute path is returned as given instead of being put under the program folder.
    EXPECT_EQ(selection.accept("/etc/x.def", 1), "/etc/x.def");
}

TEST_F(ModuleLoading, ProfileIsTheProgramsOwnUntilTheProductIsKnown) {
    writeDefinition(QEL_HOST_STUB_CORE_FULL, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_FULL);
    std::optional<std::filesystem::path> seen;
    // NextHide at 0 and a second definition file are both needed to make sure that the chooser is
    // called.
    own().putInt("Setting", "NextHide", 0);
    writeProgramFile("other.def", "");
    vqbApp().LoadModules(
        [&](const DefinitionFileSelection& selection) {
            // Read inside the chooser, before a definition file and with it a product name has
            // been picked. If the chooser were never called, seen would stay empty and the
            // comparison below would fail.
            seen = vqbApp().ProfilePath();
            return selection.accept("target.def", 0);
        },
        false);
    EXPECT_EQ(seen, settings_ / "qelvar.ini");
    EXPECT_EQ(vqbApp().ProfilePath(), settings_ / "qeltest.ini");
}

}  // namespace
}  // namespace qel::host::test

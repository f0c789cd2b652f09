/*
 * Drives the ENV_ settings functions against a real ini file and checks both what they return and
 * what lands in the file's text. The fixture makes a folder for each test and points the library
 * at a file in it that does not exist yet. Some tests write through the library and look at the
 * raw text, others replace the raw text and read through the library, so both directions of the
 * format are pinned. The tests outside the fixture set up no file; they look at fixed texts, the
 * sampling period and the locale.
 */
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/evt.h"
#include "platform/window/window_registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh settings file that the library is pointed at.
class EnvSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep parallel runs and neighbouring tests out
        // of each other's folder.
        dir_ = fs::temp_directory_path() /
               ("qel_env_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "qelvar.ini").string();
        // EXPECT_EQ and ASSERT_EQ compare two const char pointers by address, so the function has
        // to hand back the very pointer it was given; a copy with the same text would fail.
        ASSERT_EQ(ENV_SetInitFile(path_.c_str()), path_.c_str());
        ERR_InitTable();
    }
    void TearDown() override {
        // The library lives on into the next test, so it is pointed away from path_ before the
        // folder is deleted.
        ENV_SetInitFile("");
        fs::remove_all(dir_);
    }

    // Opens the file anew on each call, so it shows what is on disk at that moment, whatever the
    // library holds in memory. A missing file gives an empty text.
    std::string fileText() const {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next library call. Opening truncates the file: nothing of the old content remains.
    void replaceFile(const std::string& text) const { std::ofstream(path_) << text; }

    fs::path dir_;
    std::string path_;
};

TEST_F(EnvSettingsTest, MissingKeysGiveTheirDefaults) {
    // Starts at a number no case expects, and no two neighbouring cases expect the same one, so a
    // reader that leaves the variable untouched fails.
    std::int32_t value = -1;
    struct Case {
        std::int32_t (*read)(std::int32_t*);
        std::int32_t expected;
    } cases[] = {
        {ENV_Read_Tab, 8},      {ENV_Read_Resume, 1},
        {ENV_Read_AutoLoad, 0}, {ENV_GetAutoDownLoadType, 2},
        {ENV_Read_DownLoadRecentFileNum, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(&value), 1);
        EXPECT_EQ(value, c.expected);
    }
    std::int32_t src = 0, disasm = 0, mix = 0;
    EXPECT_EQ(ENV_Read_MainLayout(&src, &disasm, &mix), 1);
    EXPECT_EQ(src, 1);
    EXPECT_EQ(disasm, 6);
    EXPECT_EQ(mix, 7);
    // The old content proves that a missing key still overwrites the buffer. The 0 returned is the
    // length of the text, as the 17 for a stored path in the next test shows.
    char buffer[4096] = "junk";
    EXPECT_EQ(ENV_Read_Path(buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(fs::exists(path_));  // reading creates nothing
}

TEST_F(EnvSettingsTest, ValuesRoundTripThroughTheFile) {
    ASSERT_EQ(ENV_Write_Path("/src;/lib/include"), 1);
    ASSERT_EQ(ENV_Write_ScriptInitFile("start.scr"), 1);
    ASSERT_EQ(ENV_Write_StartupSymbol("main"), 1);
    ASSERT_EQ(ENV_Write_MacroPath("/macros"), 1);
    ASSERT_EQ(ENV_Write_Resume(0), 1);
    ASSERT_EQ(ENV_Write_AutoLoad(1), 1);
    ASSERT_EQ(ENV_SetAutoDownLoadType(5), 1);
    ASSERT_EQ(ENV_Write_DownLoadRecentFileNum(9), 1);
    ASSERT_EQ(ENV_Write_Editor("/usr/bin/editor", "+%d %s"), 1);
    // The arguments go in as src, disasm, mix: 2, 3, 4 must become LayoutSrc=2, LayoutDisasm=3 and
    // LayoutMix=4. Three different numbers make a swapped pair visible.
    ASSERT_EQ(ENV_Write_MainLayout(2, 3, 4), 1);

    const std::string text = fileText();
    for (const char* line : {"PATH=/src;/lib/include", "ScriptFile=start.scr", "LayoutSrc=2",
                             "LayoutMix=4", "LayoutDisasm=3", "AutoDownLoadType=5"}) {
        // A plain substring search: it fixes the spelling of the key and that no blanks stand
        // around the equals sign, but not the section or the order of the lines.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }

    char buffer[4096];
    EXPECT_EQ(ENV_Read_Path(buffer), 17);
    EXPECT_STREQ(buffer, "/src;/lib/include");
    ENV_Get_ScriptInitFile(buffer);
    EXPECT_STREQ(buffer, "start.scr");
    ENV_Read_StartupSymbol(buffer);
    EXPECT_STREQ(buffer, "main");
    ENV_Read_MacroPath(buffer);
    EXPECT_STREQ(buffer, "/macros");
    std::int32_t value = 0;
    ENV_Read_Resume(&value);
    EXPECT_EQ(value, 0);
    ENV_GetAutoDownLoadType(&value);
    EXPECT_EQ(value, 5);
    // One size serves both buffers. Of "/usr/bin/editor" seven characters and the terminator fit
    // into 8 bytes; "+%d %s" has six characters and comes back whole.
    char file[8], parameter[8];
    EXPECT_EQ(ENV_Read_Editor(file, parameter, sizeof file), 1);
    EXPECT_STREQ(file, "/usr/bi");  // cut to the caller's size
    EXPECT_STREQ(parameter, "+%d %s");
    std::int32_t src = 0, disasm = 0, mix = 0;
    ENV_Read_MainLayout(&src, &disasm, &mix);
    EXPECT_EQ((std::vector<std::int32_t>{src, disasm, mix}), (std::vector<std::int32_t>{2, 3, 4}));
}

TEST_F(EnvSettingsTest, ChangesMadeBehindTheLibrarysBackAreSeen) {
    ASSERT_EQ(ENV_Write_Path("/first"), 1);
    // The section and key names differ in case from those the library writes, and blanks surround
    // the first equals sign. The reads below still find the values, so names match without regard
    // to case and blanks around a value are dropped.
    replaceFile("[init]\npath = /edited/by/hand\n[other]\nAUTOLOAD=1\nScriptRunFile=run.scr\n");
    char buffer[4096];
    ENV_Read_Path(buffer);
    EXPECT_STREQ(buffer, "/edited/by/hand");
    // Zero is also the default of this setting, so the 1 expected next can only come from the
    // replaced file.
    std::int32_t value = 0;
    ENV_Read_AutoLoad(&value);
    EXPECT_EQ(value, 1);
    char run[16];
    EXPECT_EQ(ENV_Get_ScriptRunFile(run, sizeof run), 1);
    EXPECT_STREQ(run, "run.scr");
    // A write keeps what the editor put there.
    ASSERT_EQ(ENV_Write_Resume(0), 1);
    ENV_Read_AutoLoad(&value);
    EXPECT_EQ(value, 1);
}

TEST_F(EnvSettingsTest, WritePrivateProfileIntNamesItsOwnFile) {
    const auto other = (dir_ / "other.ini").string();
    // Success is any non-zero result. The number is stored as signed decimal text in the file
    // named by the last argument, and the file set with ENV_SetInitFile is not even created.
    EXPECT_NE(WritePrivateProfileInt("PARLEX", "Port", -42, other.c_str()), 0);
    std::ifstream in(other);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Port=-42"), std::string::npos);
    EXPECT_FALSE(fs::exists(path_));
    // The file's folder must exist already: parent folders are not created, and the call answers
    // 0.
    EXPECT_EQ(WritePrivateProfileInt("S", "K", 1, (dir_ / "no/such/dir.ini").c_str()), 0);
}

TEST_F(EnvSettingsTest, LoadFileIsKeptAfterItIsWritten) {
    ASSERT_EQ(ENV_Write_LoadFile("/work/demo.x", 3), 1);
    replaceFile("");  // gone from the file, still known to the library
    char buffer[260];
    std::int32_t mode = 0;
    EXPECT_EQ(ENV_Read_LoadFile(buffer, sizeof buffer, &mode), 1);
    EXPECT_STREQ(buffer, "/work/demo.x");
    EXPECT_EQ(mode, 3);
    // Six bytes hold "/work" and the terminator. The path is cut to the buffer while the mode is
    // still delivered in full.
    char small[6];
    ENV_Read_LoadFile(small, sizeof small, &mode);
    EXPECT_STREQ(small, "/work");

    // An empty cached path is read from the file again.
    ENV_Write_LoadFile("", 0);
    // Path and mode are taken from the file together: the mode becomes 2, not the 0 written with
    // the empty path.
    replaceFile("[OTHER]\nLOADFILE=/from/file.elf\nLOADMODE=2\n");
    ENV_Read_LoadFile(buffer, sizeof buffer, &mode);
    EXPECT_STREQ(buffer, "/from/file.elf");
    EXPECT_EQ(mode, 2);
}

TEST_F(EnvSettingsTest, AliasListAppendsReplacesAndKeepsEveryWordOfTheText) {
    ASSERT_EQ(ENV_Write_ALIAS(nullptr, nullptr, 0), 1);  // empties the list
    EXPECT_EQ(ENV_Write_ALIAS("g", "go main", 1), 1);
    EXPECT_EQ(ENV_Write_ALIAS("s", "step", 1), 1);
    // Mode 1 appended the two entries above. Mode 2 also reports success but stores nothing, as
    // the search for its text below shows.
    EXPECT_EQ(ENV_Write_ALIAS("x", "ignored", 2), 1);
    // An entry's key is the list's name with a three-digit index from 000. Its value is the name,
    // a blank and the text, so on reading the name ends at the first blank and further blanks
    // belong to the text: "g go main" gives "g" and "go main".
    EXPECT_NE(fileText().find("alias000=g go main"), std::string::npos);
    EXPECT_EQ(fileText().find("ignored"), std::string::npos);

    char name[1024], text[1024];
    // The last argument steers a position kept between calls: 0 goes to the first entry, 1 to the
    // one after the last read. A walk therefore starts with 0 and goes on with 1 until the result
    // is 0.
    EXPECT_EQ(ENV_Read_ALIAS(name, text, 0), 1);
    EXPECT_STREQ(name, "g");
    EXPECT_STREQ(text, "go main");
    EXPECT_EQ(ENV_Read_ALIAS(name, text, 1), 1);
    EXPECT_STREQ(name, "s");
    EXPECT_STREQ(text, "step");
    EXPECT_EQ(ENV_Read_ALIAS(name, text, 1), 0);
    // The end of the list is also left as an error number, so a caller that walks the list finds
    // 6000 pending afterwards.
    EXPECT_EQ(ERR_GetErrID(), 6000u);

    // Mode 0 starts the list anew; the old second entry is gone.
    ASSERT_EQ(ENV_Write_ALIAS("r", "reset", 0), 1);
    EXPECT_EQ(ENV_Read_ALIAS(name, text, 0), 1);
    EXPECT_STREQ(name, "r");
    EXPECT_EQ(ENV_Read_ALIAS(name, text, 1), 0);
}

TEST_F(EnvSettingsTest, MacroListIsItsOwnSection) {
    ASSERT_EQ(ENV_Write_MACRO("m1", "dump 0x100 16", 0), 1);
    // Mode 0 empties a list before it writes. Doing that to the aliases after the macro is stored
    // shows that it touches its own section alone.
    ASSERT_EQ(ENV_Write_ALIAS("a1", "go", 0), 1);
    EXPECT_NE(fileText().find("macro000=m1 dump 0x100 16"), std::string::npos);
    char name[1024], text[1024];
    EXPECT_EQ(ENV_Read_MACRO(name, text, 0), 1);
    EXPECT_STREQ(name, "m1");
    EXPECT_STREQ(text, "dump 0x100 16");
}

TEST_F(EnvSettingsTest, FontsRoundTripAsTextAndBadOnesFallBackToTheStockFont) {
    qel::FontDescription stock{};
    std::int32_t stockPoints = 0;
    // No font is stored yet, so this yields the stock font, which the fallback checks further down
    // compare against.
    ENV_Read_Font(&stock, &stockPoints);
    EXPECT_GT(stock.height, 0);
    // Converts a height in pixels at 96 dots per inch to points by way of tenths of a point,
    // rounded to the nearest. A height of 13 gives 13 * 720 / 96 = 97 tenths, and (97 + 5) / 10 =
    // 10 points.
    EXPECT_EQ(stockPoints, ((stock.height * 720) / 96 + 5) / 10);

    qel::FontDescription font{};
    std::strcpy(font.faceName, "DejaVu Sans Mono");
    // Height and point size have to agree: 10 points are 13 pixels at 96 dots per inch. With a
    // height of -10 beside 10 points the reader would put in a height of its own, as the next test
    // shows.
    font.height = -13;
    font.weight = 700;
    font.italic = 1;
    font.charSet = 128;
    font.pitchAndFamily = 49;
    ASSERT_EQ(ENV_Write_PrivateFont2("Watch", "Font", font, 10), 1);
    // The record is the face name, height, weight, italic flag and point size, then ten more
    // numbers. Of those the sixth is the character set and the tenth the pitch and family.
    EXPECT_NE(fileText().find("Font=DejaVu Sans Mono,-13,700,1,10, 0,0,0,0,0,128,0,0,0,49"),
              std::string::npos);
    qel::FontDescription read{};
    std::int32_t points = 0;
    // Written as "Watch" and "Font", asked for in other case: both names match all the same.
    ENV_Read_PrivateFont2("WATCH", "font", &read, &points);
    EXPECT_STREQ(read.faceName, "DejaVu Sans Mono");
    EXPECT_EQ(read.height, -13);
    EXPECT_EQ(read.weight, 700);
    EXPECT_EQ(read.charSet, 128);
    EXPECT_EQ(points, 10);

    // A key without a font takes the Resume font; with none there, the stock one.
    ENV_Read_PrivateFont2("Memory", "Font", &read, &points);
    EXPECT_STREQ(read.faceName, stock.faceName);
    ASSERT_EQ(ENV_Write_Font(font, 10), 1);
    ENV_Read_PrivateFont2("Memory", "Font", &read, &points);
    EXPECT_STREQ(read.faceName, "DejaVu Sans Mono");

    // The second record is consistent in itself, since a height of 100 is 75 points, so it is the
    // size alone that gets it refused.
    struct Case {
        const char* value;
    } bad[] = {
        {"Short,12,400,0,9"},                                        // too few numbers
        {"Huge,100,400,0,75, 0,0,0,0,0,0,0,0,0,0"},                 // 73 points or more
        {"NoNumbers"},
    };
    for (const auto& c : bad) {
        // Replacing the whole file also removes the Resume font written above, so the stock font
        // is the one fallback left.
        replaceFile(std::string("[Watch]\nFont=") + c.value + "\n");
        ENV_Read_PrivateFont2("Watch", "Font", &read, &points);
        EXPECT_STREQ(read.faceName, stock.faceName) << c.value;
        // The point size comes from the stock font too, never from the refused record: 75 must not
        // show up here.
        EXPECT_EQ(points, stockPoints) << c.value;
    }
}

// Earlier versions wrote the point size into the height ("-11" beside 11
// points); such a record is read as the size the user chose. A record
// without a point size, and one whose height is that of its point size,
// keep their height.
TEST_F(EnvSettingsTest, AFontStoredWithItsPointSizeAsHeightIsReadByItsPointSize) {
    // The corrected height is points * 96 / 72, rounded and made negative: 11 points are 14.67, so
    // -15, and 9 points are -12. In the third and fifth rows the height already fits the points
    // (12 points are 16), so it stays, positive sign included. The fourth has no point size to go
    // by.
    const struct {
        const char* value;
        std::int32_t height;
        std::int32_t points;
    } cases[] = {
        {"DejaVu Sans Mono,-11,400,0,11, 0,0,0,0,0,0,0,0,0,49", -15, 11},
        {"DejaVu Sans Mono,-9,400,0,9, 0,0,0,0,0,0,0,0,0,49", -12, 9},
        {"DejaVu Sans Mono,-15,400,0,11, 0,0,0,0,0,0,0,0,0,49", -15, 11},
        {"DejaVu Sans Mono,-11,400,0,0, 0,0,0,0,0,0,0,0,0,49", -11, 0},
        {"DejaVu Sans Mono,16,400,0,12, 0,0,0,0,0,0,0,0,0,49", 16, 12},
    };
    for (const auto& c : cases) {
        replaceFile(std::string("[Resume]\nFont=") + c.value + "\n");
        qel::FontDescription read{};
        std::int32_t points = 0;
        ENV_Read_Font(&read, &points);
        EXPECT_STREQ(read.faceName, "DejaVu Sans Mono") << c.value;
        EXPECT_EQ(read.height, c.height) << c.value;
        EXPECT_EQ(points, c.points) << c.value;
    }
}

TEST_F(EnvSettingsTest, WritingTabAndFontTellsTheHost) {
    std::vector<std::intptr_t> codes;
    // The handler appends to codes by reference, so codes is declared first and outlives the
    // registration.
    auto frame = qel::win::windowRegistry().registerWindow([&](const qel::win::WindowMessage& m) {
        codes.push_back(m.lParam);
        return qel::win::LResult{0};
    });
    EVT_SetHWND(frame.handle());
    EXPECT_EQ(ENV_Write_Tab(4), 1);
    qel::FontDescription font{};
    std::strcpy(font.faceName, "Mono");
    font.height = 12;
    EXPECT_EQ(ENV_Write_Font(font, 9), 1);
    // The host window is taken back while the registration still exists, so no later event is sent
    // to a window that is gone.
    EVT_SetHWND(nullptr);
    // One code for each write, in the order of the calls: 1201 for the tab width, 1200 for the
    // font. No message loop runs in this test, so both arrive before the write returns.
    EXPECT_EQ(codes, (std::vector<std::intptr_t>{1201, 1200}));
    std::int32_t tab = 0;
    ENV_Read_Tab(&tab);
    EXPECT_EQ(tab, 4);
}

TEST(EnvFrame, RunSamplingTakesOnlyPeriodsFromHalfASecondToTenSeconds) {
    EXPECT_EQ(ENV_Get_CheckRunSampling(), 500);
    // The period is kept between calls, so each row builds on the one before. A refused value
    // leaves the last accepted one standing: 499 and 10001 leave 500, and -1 leaves the 10000 just
    // set. Both limits, 500 and 10000, are accepted.
    for (const auto& [set, expected] : {std::pair{499, 500}, {10001, 500}, {10000, 10000},
                                       {-1, 10000}, {500, 500}, {1000, 1000}}) {
        ENV_Set_CheckRunSampling(set);
        EXPECT_EQ(ENV_Get_CheckRunSampling(), expected) << set;
    }
}

TEST(EnvFrame, FixedTextsAndTheirExtensions) {
    EXPECT_STREQ(ENV_Get_UPLOAD_FILTER(), "Motorola Files (*.mot)|*.mot|Hex Files (*.hex)|*.hex||");
    // Compares addresses: both functions return the same string, not two equal ones.
    EXPECT_EQ(ENV_Get_LOADMEM_FILTER(), ENV_Get_UPLOAD_FILTER());
    EXPECT_EQ(ENV_Get_SAVEDISASM_ENABLE_EXT_Num(), 4);
    EXPECT_STREQ(ENV_Get_SAVEDISASM_ENABLE_EXT_Member(3), "");
    // Valid indexes run from 0 to the count less one; the first index past the end gives null.
    EXPECT_EQ(ENV_Get_SAVEDISASM_ENABLE_EXT_Member(4), nullptr);
    EXPECT_EQ(ENV_Get_LOAD_ENABLE_EXT_Num(), 3);
    EXPECT_STREQ(ENV_Get_LOADSYM_ENABLE_EXT_Member(1), "elf");
    EXPECT_STREQ(ENV_Get_LOAD_FILTER_DISP(), "");
    EXPECT_STREQ(ENV_Get_VQB_TITLE(), "Qelvar");
    EXPECT_STREQ(ENV_Get_VQB_HELP(), "VqHelp.chm");
    // The targets of this family offer both upload formats.
    EXPECT_EQ(ENV_Get_UPLOADMOT_ENABLE_EXT_Num(), 1);
    EXPECT_NE(ENV_Get_UPLOADHEX_ENABLE_EXT_Member(0), nullptr);
    EXPECT_EQ(ENV_Get_UPLOADHEX_ENABLE_EXT_Member(1), nullptr);
}

TEST(EnvFrame, LanguageFollowsTheLocale) {
    const char* saved = std::getenv("LC_ALL");
    // Copied before the first setenv, because changing the environment may invalidate the pointer
    // getenv returned. Afterwards saved only tells whether the variable was set at all, so that an
    // unset one is removed again and not left empty.
    const std::string keep = saved ? saved : "";
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(ENV_Get_LANG(), 0);
    ::setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(ENV_Get_LANG(), 1);
    if (saved) ::setenv("LC_ALL", keep.c_str(), 1); else ::unsetenv("LC_ALL");
}

}  // namespace

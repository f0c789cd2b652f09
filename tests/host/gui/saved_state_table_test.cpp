// The saved-state table over a small settings file: which keys it tries,
// that the few starts of the reduced table still try each number of each
// key alone with each of its values, and which keys the sources read.
#include "tests/host/gui/saved_state_sweep.h"
#include "tests/host/gui/saved_state_table.h"

#include "platform/settings/private_profile.h"
#include "platform/settings/settings_read_record.h"
#include "platform/system/temporary_files.h"
#include "tests/host/gui/planted_settings_reads.h"
#include "tests/host/gui/sanitizer_report.h"
#include "tests/support/file_contents.h"

#include <QObject>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qel::host::test {

class SavedStateTable : public QObject {
    Q_OBJECT

private slots:
    void triesEveryKeyAndEachNumberOfAListAlone() {
        system::TemporaryFile file("qelvar-table-");
        std::ofstream(file.path()) << "[INIT]\nUSE_EM9300=1\n[OTHER]\nHIDE=1\n"
                                      "[Resume]\nWindowID=41250,41254,\nDumpWindow1Placement=44,0,1,2\n"
                                      "[DumpWindow]\nWindowSize=300,200\nFont=Mono,12\n[PARLEX]\nIF=2\n"
                                      // Written as a library loads and read by nothing.
                                      "[DLLBASEADDRESS]\nlibqelvargui.so=0x7F001000\n";
        std::set<std::string> keys;
        for (const SavedSlot& slot : sweptSlots(file.path())) keys.insert("[" + slot.section + "] " + slot.key);
        QCOMPARE(keys, (std::set<std::string>{"[INIT] USE_EM9300", "[OTHER] HIDE", "[Resume] WindowID",
                                              "[Resume] DumpWindow1Placement", "[DumpWindow] WindowSize",
                                              "[DumpWindow] Font", "[PARLEX] IF"}));

        // What each start of the reduced table writes, by key; the start-up
        // sheets' keys never share a start with the others.
        std::map<std::string, std::set<std::string>> written;
        const std::vector<SweepBatch> batches = reducedTable(sweptSlots(file.path()));
        for (const SweepBatch& batch : batches) {
            std::set<std::string> inThisStart;
            for (const SweepCase& sweepCase : batch) {
                const std::string key = "[" + sweepCase.slot.section + "] " + sweepCase.slot.key;
                QVERIFY2(inThisStart.insert(key).second, ("one start changes a key twice: " + key).c_str());
                QCOMPARE(sweepCase.slot.startup, batch.front().slot.startup);
                written[key].insert(changedValue(sweepCase));
            }
        }
        const std::string tooLong(5000, '9');
        const std::set<std::string> single{"0", "x", "1024", "16777215", "-1", "2147483647", "-2147483648"};
        QCOMPARE(written["[OTHER] HIDE"], single);
        QCOMPARE(written["[INIT] USE_EM9300"], single);
        QCOMPARE(written["[Resume] WindowID"],
                 (std::set<std::string>{"x", "0,41254,", "41250,0,", "1024,1024,", "16777215,16777215,", "-1,41254,",
                                        "41250,-1,", "2147483647,41254,", "41250,2147483647,", "-2147483648,41254,",
                                        "41250,-2147483648,"}));
        QCOMPARE(written["[Resume] DumpWindow1Placement"].size(), std::size_t{4 * 4 + 3});
        QVERIFY(written["[Resume] DumpWindow1Placement"].count("44,0,1,2147483647"));
        QVERIFY(written["[Resume] DumpWindow1Placement"].count("0,0,1,2"));
        QVERIFY(written["[Resume] DumpWindow1Placement"].count("16777215,16777215,16777215,16777215"));
        QCOMPARE(written["[DumpWindow] Font"], (std::set<std::string>{tooLong}));
        // As few starts as the key with the most cases needs, for each kind.
        QCOMPARE(batches.size(), std::size_t{4 * 4 + 3 + 7});
    }

    // A read in a shape no scan of the sources follows is recorded as it
    // runs; a read of another file, or one made once the record is off,
    // is not; a number keeps the default it was read with.
    void recordsTheKeysReadInShapesNoScanFollows() {
        system::TemporaryFolder folder("qelvar-planted-");
        const auto file = folder.path() / "qelvar.ini";
        std::ofstream(file) << "[OTHER]\nHIDE=1\n";
        const auto record = folder.path() / "reads.txt";
        qputenv(settings::kRecordSettingsReads, QByteArray::fromStdString(record.string()));
        readInEveryPlantedShape(file);
        settings::PrivateProfile(folder.path() / "other.ini").getInt("Planted", "OfAnotherFile", 0);
        // Looked up in a snapshot of the whole file.
        settings::PrivateProfile(file).snapshot()->value("Planted", "InASnapshot");
        qunsetenv(settings::kRecordSettingsReads);
        settings::PrivateProfile(file).getInt("Planted", "AfterTheRecord", 0);

        std::set<std::string> keys;
        const std::vector<ReadSettingsKey> read = recordedKeys(qel::test::fileContents(record), "qelvar.ini");
        for (const ReadSettingsKey& key : read) keys.insert(key.key);
        const std::vector<std::string> planted = plantedKeys();
        std::set<std::string> expected(planted.begin(), planted.end());
        expected.insert("InASnapshot");
        QCOMPARE(keys, expected);
        const auto rows = std::find_if(read.begin(), read.end(), [](const ReadSettingsKey& k) { return k.key == "ThroughAPointer"; });
        QVERIFY(rows != read.end());
        QVERIFY(rows->number);
        QCOMPARE(rows->fallback, std::string("3"));
    }

    // The sweep itself over desktop starts that read the planted shapes and
    // faults: every planted key is tried and read in a start that changed
    // it, the one read on a timer seconds after the start and the one read
    // on a Customize page among them; the divisors are found at 0 and the
    // digits behind the hider at 5,000 characters, whatever else their
    // starts changed.
    void theSweepFindsThePlantedFaultsInTheStartsItRuns() {
        SweepSettings settings;
        settings.jobs = 2;
        settings.limit = std::chrono::seconds(60);
        settings.only = "[Planted] ";
        settings.artifacts = QEL_TEST_ARTIFACTS "/saved-state-planted";
        settings.openEveryWindow = false;
        settings.planted = true;
        std::ostringstream log;
        const SweepOutcome outcome = runSavedStateSweep(settings, log);
        QVERIFY2(outcome.notPrepared.empty(), (outcome.notPrepared + "\n" + log.str()).c_str());
        std::vector<std::string> planted = plantedKeys();
        for (const std::string& key : plantedFaultKeys()) planted.push_back(key);
        for (const std::string& key : plantedLaterKeys()) planted.push_back(key);
        for (const std::string& key : planted) {
            QVERIFY2(outcome.triedKeys.count("[Planted] " + key), ("not tried: " + key + "\n" + log.str()).c_str());
            QVERIFY2(outcome.readKeys.count("[Planted] " + key), ("never read where tried: " + key + "\n" + log.str()).c_str());
        }
        const auto found = [&](const std::string& start) {
            return std::any_of(outcome.failures.begin(), outcome.failures.end(),
                               [&](const std::string& failure) { return failure.starts_with(start); });
        };
        // Under AddressSanitizer a division's signal is its report.
        const std::string divided = kAddressSanitizerBuild ? " = 0: ended by a sanitizer report: AddressSanitizer: FPE"
                                                           : " = 0: ended by signal 8";
        QVERIFY2(found("[Planted] Divisor" + divided), log.str().c_str());
        QVERIFY2(found("[Planted] Late" + divided), log.str().c_str());
        QVERIFY2(found("[Planted] Digits = 5,000 characters: ended by signal 6"), log.str().c_str());
        QVERIFY2(!found("[Planted] Digits = a non-number"), log.str().c_str());
        QVERIFY2(outcome.retriedKeys >= 1, log.str().c_str());
    }

    // A sanitizer's report names the failure by its first line, without
    // the registers that differ from run to run; other output names none.
    void namesTheSanitizersReport() {
        const std::pair<std::string, std::string> rows[] = {
            {"qelvar: loading\n==4242==ERROR: AddressSanitizer: FPE on unknown address 0x5581 (pc 0x5581 bp 0x7ffd sp 0x7ffc T0)\n"
             "==4242==The signal is caused by a READ memory access.\nSUMMARY: AddressSanitizer: FPE x.cpp:12 in f\n",
             "AddressSanitizer: FPE on unknown address 0x5581"},
            {"==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020 at pc 0x55 bp 0x7f sp 0x7e\nREAD of size 4\n",
             "AddressSanitizer: heap-use-after-free on address 0x6020"},
            {"host/dump.cpp:31:17: runtime error: division by zero\nSUMMARY: UndefinedBehaviorSanitizer: undefined-behavior\n",
             "runtime error: division by zero (host/dump.cpp:31:17)"},
            {"WARNING: ThreadSanitizer: data race (pid=12)\n", "ThreadSanitizer: data race"},
            {"==9==ERROR: LeakSanitizer: detected memory leaks", "LeakSanitizer: detected memory leaks"},
            // Nothing a sanitizer wrote.
            {"", ""},
            {"WARNING: the link is slow\nERROR: no target\n", ""},
            {"ERROR: MySanitizer wrote: no\nruntime error: at the start of a line\n", ""},
        };
        for (const auto& [output, named] : rows)
            QCOMPARE(sanitizerReport(output).value_or(""), named);
    }

    // Reads of the application's file with a literal section and key are
    // found; reads of another file, of a definition or of names made at run
    // time are not.
    void findsTheKeysTheSourcesReadFromTheApplicationsFile() {
        const std::string source = R"(
            settings.arraySize = AfxGetBoundedProfileInt("CWATCH", "ARRAY_SIZE", CwatchModel::kDefaultArraySize,
                                                         {0, CwatchModel::kMostArrayRows});
            const int n = int(AfxGetProfileInt("OTHERDLL", "COUNT", 0, file.c_str()));
            if (AfxGetProfileInt("KANJI", "BIGENDIAN", 1, nullptr) != 0) {}
            const std::string stored = AfxGetProfileString("DumpWin", "DispAddrColor", "255,255,0");
            AfxGetProfileString(section, key, "", text, sizeof text, nullptr);
            const auto count = definition.getInt("GENERAL", "WindowCount", 0);
            const auto name = PrivateProfile(definitionFile).getString("GENERAL", "ProductName");
            mode = profile.getInt("OTHER", "CONF", 1);
            const int rate = iniInt("PARLEX", "BAUDRATE", 2);
            inline constexpr IntKey kPumpTimeLimit{"OTHER", "TimeOutOnQDB_EventLoop", 200};
            inline constexpr TextKey kEditorFile{"EDITOR", "FILENAME", 1024};
            const int fromMcu = fileInt(path, "BreakPoint", "Count", 4);
            constexpr const char* kSection = "ScriptWindow";
            const char kHistory[] = "HistoryFile";
            const std::string kNotAConstant = "Nothing";
            return AfxGetProfileInt(kSection, "AddSameCommand", 0, nullptr) != 0;
            return AfxGetProfileString(kSection, kHistory, "ScrHist.lst");
            const std::string address = AfxGetProfileString(kRtosInfoSection, kPidAddressKey, "");
            const unsigned seconds = AfxGetProfileInt(kTimeoutSection, key, 0, nullptr);
            const auto count = profile.getInt(kNotAConstant, "Count", 0);
        )";
        // The constants of a header it includes.
        const NamedTexts included{{"kRtosInfoSection", "RTOS Information"}, {"kPidAddressKey", "PID::AddName"}};
        const std::vector<ReadSettingsKey> read = readSettingsKeysIn(source, "x.cpp", included);
        std::vector<std::string> found;
        for (const ReadSettingsKey& key : read)
            found.push_back("[" + key.section + "] " + key.key + " = '" + key.fallback + (key.number ? "' number" : "' text"));
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (std::vector<std::string>{
                            "[CWATCH] ARRAY_SIZE = '0' number", "[DumpWin] DispAddrColor = '255,255,0' text",
                            "[EDITOR] FILENAME = '' text", "[KANJI] BIGENDIAN = '1' number", "[OTHER] CONF = '1' number",
                            "[OTHER] TimeOutOnQDB_EventLoop = '200' number", "[PARLEX] BAUDRATE = '2' number",
                            "[RTOS Information] PID::AddName = '' text", "[ScriptWindow] AddSameCommand = '0' number",
                            "[ScriptWindow] HistoryFile = 'ScrHist.lst' text"}));

        // Of those, the keys a session did not save, the start-up sheets'
        // among them; each tried as a number and as a text.
        const std::vector<SavedSlot> saved{{"other", "conf", "1"}};
        const std::vector<SavedSlot> unsaved = unsavedSlots(saved, read);
        std::set<std::string> keys;
        for (const SavedSlot& slot : unsaved) keys.insert("[" + slot.section + "] " + slot.key);
        QCOMPARE(keys, (std::set<std::string>{"[CWATCH] ARRAY_SIZE", "[DumpWin] DispAddrColor", "[EDITOR] FILENAME",
                                              "[KANJI] BIGENDIAN", "[OTHER] TimeOutOnQDB_EventLoop", "[PARLEX] BAUDRATE",
                                              "[RTOS Information] PID::AddName", "[ScriptWindow] AddSameCommand",
                                              "[ScriptWindow] HistoryFile"}));
        std::map<std::string, std::set<std::string>> written;
        for (const SweepBatch& batch : reducedTable(unsaved))
            for (const SweepCase& sweepCase : batch)
                written["[" + sweepCase.slot.section + "] " + sweepCase.slot.key].insert(changedValue(sweepCase));
        QCOMPARE(written["[CWATCH] ARRAY_SIZE"],
                 (std::set<std::string>{"0", "x", "1024", "16777215", "-1", "2147483647", "-2147483648",
                                        std::string(5000, '9')}));
        QVERIFY(written["[DumpWin] DispAddrColor"].count("255,2147483647,0"));
        QVERIFY(written["[DumpWin] DispAddrColor"].count(std::string(5000, '9')));
    }

    // Over a tree of sources: a constant comes from the header a file
    // includes; a missing folder, or a key a session saved under a section
    // read key by key that the scan did not find, is a scan that missed the
    // sources, never a pass with nothing to try.
    void scansATreeAndFailsWhenItFindsTooLittle() {
        system::TemporaryFolder root("qelvar-sources-");
        for (const char* folder : {"host/srcwin", "addins", "targetgui", "core"})
            std::filesystem::create_directories(root.path() / folder);
        // Each folder of the program reads some key.
        std::ofstream(root.path() / "addins/reads.cpp") << "int c() { return iniInt(\"OTHER\", \"CONF\", 1); }\n";
        std::ofstream(root.path() / "targetgui/reads.cpp") << "int d() { return iniInt(\"PARLEX\", \"IF\", 0); }\n";
        std::ofstream(root.path() / "core/keys.h") << "inline constexpr IntKey kTimeOut{\"OTHER\", \"TimeOut\", 30};\n";
        std::ofstream(root.path() / "host/srcwin/names.h") << "inline constexpr const char* kSection = \"ScriptWindow\";\n";
        std::ofstream(root.path() / "host/srcwin/reads.cpp")
            << "#include \"host/srcwin/names.h\"\n"
               "int a() { return AfxGetProfileInt(kSection, \"AddSameCommand\", 0, nullptr); }\n"
               "int b() { return AfxGetProfileInt(\"OTHER\", \"HIDE\", 0, nullptr); }\n";
        system::TemporaryFile saved("qelvar-saved-");
        // A window's keys are put together at run time, the scan does not see them.
        std::ofstream(saved.path()) << "[OTHER]\nHIDE=1\n[DumpWindow]\nWindowSize=300,200\n[ScriptWindow]\nAddSameCommand=0\n";

        std::string why;
        const auto read = readKeysCheckedAgainst(root.path(), saved.path(), why);
        QVERIFY2(read, why.c_str());
        std::set<std::string> keys;
        for (const ReadSettingsKey& key : *read) keys.insert("[" + key.section + "] " + key.key + " " + key.where);
        QCOMPARE(keys, (std::set<std::string>{"[OTHER] HIDE host/srcwin/reads.cpp:3",
                                              "[ScriptWindow] AddSameCommand host/srcwin/reads.cpp:2",
                                              "[OTHER] CONF addins/reads.cpp:1", "[PARLEX] IF targetgui/reads.cpp:1",
                                              "[OTHER] TimeOut core/keys.h:1"}));

        std::ofstream(saved.path(), std::ios::app) << "[MainFrame]\nFlatButton=0\n[init]\nUSE_EM9300=1\n";
        QVERIFY(!readKeysCheckedAgainst(root.path(), saved.path(), why));
        QVERIFY2(why.find("read 5 keys, but not [MainFrame] FlatButton [init] USE_EM9300") != std::string::npos, why.c_str());

        std::filesystem::remove_all(root.path() / "targetgui");
        QVERIFY(!readSettingsKeys(root.path(), why));
        QVERIFY2(why.find("targetgui") != std::string::npos, why.c_str());
        QVERIFY(!readSettingsKeys(root.path() / "moved", why));
    }

    // A read's section or key named through a constant, in the shapes the
    // sources use: each is followed to its text. A folder of the program
    // that yields no read fails the scan, be it emptied or left with
    // files that read nothing.
    void followsTheConstantsAReadNames() {
        system::TemporaryFolder root("qelvar-sources-");
        const auto put = [&](const char* name, const char* text) {
            std::filesystem::create_directories((root.path() / name).parent_path());
            std::ofstream(root.path() / name) << text;
        };
        put("host/lineasm/line_asm_model.h", "inline constexpr const char* kLineAsmSection = \"LINEASM\";\n");
        put("host/lineasm/line_asm_model.cpp", R"(#include "host/lineasm/line_asm_model.h"
void LineAsmModel::LoadSettings() {
    const char* s = kLineAsmSection;
    mFlag = AfxGetProfileInt(s, "M_FLAG", 0, nullptr) != 0;
}
void LineAsmModel::RunMode() {
    const char* s = "RUNMODE";
    mode = AfxGetProfileInt(s, "MODE", 0, nullptr);
    // AfxGetProfileInt("GONE", "KEY", 0, nullptr);
    /* AfxGetProfileInt("GONE", "KEY", 0, nullptr); */
}
)");
        put("host/lists/command_list_entry.h", R"(namespace qel::host::lists {
struct ListKind {
    const char* section;
    const char* countKey;  // read as a number; kept as text
    int (*compare)(const char*, const char*);
    std::function<void(int)> changed;
    static constexpr int kMost = 256;
    bool operator==(const ListKind&) const = default;
    const char* caption() const { return section; }
    const char* listCaption;
    bool hasMenuFlag{false};
};
inline constexpr ListKind kCustomWindows{"Custom Window", "Window Cnt", nullptr, {}, "Custom Window Option", true};
inline constexpr ListKind kScriptCommands = {"Script Command", "Count", nullptr, {}, "Script Command Setting"};
inline constexpr ListKind kDesignated{.section = "Designated", .listCaption = "Shown"};
}
)");
        put("host/lists/custom_commands.cpp", R"(#include "host/lists/command_list_entry.h"
std::string countText() { return file.getString(kCustomWindows.section, kCustomWindows.countKey, "0"); }
std::string shown() { return file.getString(kDesignated.section, kDesignated.listCaption); }
)");
        put("host/customize/shortcut_key_page.cpp", R"(#include "host/lists/command_list_entry.h"
namespace names { inline constexpr char kRunSection[] = "RUNMODE"; }
#define TOOL_SECTION "TOOL"
#define MAKE_DIR_KEY kMakeDir
constexpr const char* kMakeDir = "MAKE_DIR";
constexpr std::string_view kEditor = "EDITOR";
constexpr std::string_view kFileName{"FILENAME"};
long count() { return std::strtol(file.getString(lists::kScriptCommands.section, lists::kScriptCommands.countKey, "0").c_str(), nullptr, 10); }
int stat() { return AfxGetProfileInt(names::kRunSection, "STAT", 0, nullptr); }
std::string dir() { return AfxGetProfileString(TOOL_SECTION, MAKE_DIR_KEY, ""); }
std::string editor() { return AfxGetProfileString(kEditor.data(), kFileName.data(), ""); }
)");
        // A header included by a header, by its path from that header.
        put("addins/rtos/rtos_keys.h", "inline constexpr const char* kRtos = \"RTOS Information\";\n");
        put("addins/rtos/rtos_names.h", "#include \"rtos_keys.h\"\nconstexpr const char* kPid = \"PID::AddName\";\n");
        put("addins/rtos/kernel/reader.cpp",
            "#include \"addins/rtos/rtos_names.h\"\nstd::string p() { return AfxGetProfileString(kRtos, kPid, \"\"); }\n");
        // A header beside the file, by its name alone.
        put("targetgui/startup/port_keys.h", "constexpr char kParlex[] = \"PARLEX\";\n");
        put("targetgui/startup/port.cpp", "#include \"port_keys.h\"\nint b() { return iniInt(kParlex, \"BAUDRATE\", 2); }\n");
        put("core/keys.h", "inline constexpr IntKey kTimeOut{\"OTHER\", \"TimeOut\", 30};\n");
        // An element of an array of texts stands for each of them.
        put("addins/rtos/colors.h", "inline constexpr const char* kColorKeys[kCount] = {\"COLOR_A\", \"COLOR_B\"};\n");
        put("addins/rtos/colors.cpp", "#include \"addins/rtos/colors.h\"\n"
                                      "void load() { for (int i = 0; i < 2; ++i) AfxGetProfileString(\"Colors\", kColorKeys[i], \"\", t, 9, nullptr); }\n");

        std::string why;
        const auto read = readSettingsKeys(root.path(), why);
        QVERIFY2(read, why.c_str());
        std::set<std::string> keys;
        for (const ReadSettingsKey& key : *read) keys.insert("[" + key.section + "] " + key.key + " " + key.where);
        QCOMPARE(keys, (std::set<std::string>{"[LINEASM] M_FLAG host/lineasm/line_asm_model.cpp:4",
                                              "[RUNMODE] MODE host/lineasm/line_asm_model.cpp:8",
                                              "[Custom Window] Window Cnt host/lists/custom_commands.cpp:2",
                                              "[Designated] Shown host/lists/custom_commands.cpp:3",
                                              "[Script Command] Count host/customize/shortcut_key_page.cpp:8",
                                              "[RUNMODE] STAT host/customize/shortcut_key_page.cpp:9",
                                              "[TOOL] MAKE_DIR host/customize/shortcut_key_page.cpp:10",
                                              "[EDITOR] FILENAME host/customize/shortcut_key_page.cpp:11",
                                              "[RTOS Information] PID::AddName addins/rtos/kernel/reader.cpp:2",
                                              "[PARLEX] BAUDRATE targetgui/startup/port.cpp:2",
                                              "[OTHER] TimeOut core/keys.h:1",
                                              "[Colors] COLOR_A addins/rtos/colors.cpp:2",
                                              "[Colors] COLOR_B addins/rtos/colors.cpp:2"}));

        // A folder whose files read nothing, and one emptied.
        put("core/keys.h", "");
        QVERIFY(!readSettingsKeys(root.path(), why));
        QCOMPARE(why, (root.path() / "core").string() + ": no read of a settings key found in its 1 C++ file");
        put("core/keys.h", "inline constexpr IntKey kTimeOut{\"OTHER\", \"TimeOut\", 30};\n");
        for (const char* name : {"addins/rtos/rtos_keys.h", "addins/rtos/rtos_names.h", "addins/rtos/kernel/reader.cpp",
                                 "addins/rtos/colors.h", "addins/rtos/colors.cpp"})
            std::filesystem::remove(root.path() / name);
        QVERIFY(!readSettingsKeys(root.path(), why));
        QCOMPARE(why, (root.path() / "addins").string() + " holds no C++ source");
    }

    // The program's own sources: the keys read through an alias or an
    // object's member are among those the sweep tries.
    void findsTheKeysTheProgramReadsThroughConstants() {
        std::string why;
        const auto read = readSettingsKeys(QELVAR_SOURCE_DIR, why);
        QVERIFY2(read, why.c_str());
        std::set<std::string> keys;
        for (const ReadSettingsKey& key : *read) keys.insert("[" + key.section + "] " + key.key);
        for (const char* key : {"[LINEASM] M_FLAG", "[LINEASM] X_FLAG", "[LINEASM] WARNING", "[LINEASM] NOP",
                                "[LINEASM] POS", "[Custom Window] Window Cnt", "[Script Command] Count",
                                "[Task Trace Window : Color] COLOR_RUN", "[Task Trace Window : Color] COLOR_TIP_MCUEXE"})
            QVERIFY2(keys.count(key), key);
    }
};

int runSavedStateTableTests(int argc, char** argv) {
    SavedStateTable tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "saved_state_table_test.moc"

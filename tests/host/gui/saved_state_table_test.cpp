// The saved-state table over a small settings file: which keys it tries,
// and that the few starts of the reduced table still try each number of
// each key alone with each of its values.
#include "tests/host/gui/saved_state_table.h"

#include "platform/system/temporary_files.h"

#include <QObject>
#include <QtTest>

#include <fstream>
#include <map>
#include <set>

namespace qel::host::test {

class SavedStateTable : public QObject {
    Q_OBJECT

private slots:
    void triesTheWindowsKeysAndEachNumberOfAListAlone() {
        system::TemporaryFile file("qelvar-table-");
        std::ofstream(file.path()) << "[INIT]\nUSE_EM9300=1\n[OTHER]\nHIDE=1\n"
                                      "[Resume]\nWindowID=41250,41254,\nDumpWindow1Placement=44,0,1,2\n"
                                      "[DumpWindow]\nWindowSize=300,200\nFont=Mono,12\n[PARLEX]\nIF=2\n";
        std::set<std::string> keys;
        for (const SavedSlot& slot : sweptSlots(file.path())) keys.insert("[" + slot.section + "] " + slot.key);
        // The start-up sheets' sections stay as the session saved them.
        QCOMPARE(keys, (std::set<std::string>{"[OTHER] HIDE", "[Resume] WindowID", "[Resume] DumpWindow1Placement",
                                              "[DumpWindow] WindowSize", "[DumpWindow] Font"}));

        // What each start of the reduced table writes, by key.
        std::map<std::string, std::set<std::string>> written;
        for (const SweepBatch& batch : reducedTable(sweptSlots(file.path()))) {
            std::set<std::string> inThisStart;
            for (const SweepCase& sweepCase : batch) {
                const std::string key = "[" + sweepCase.slot.section + "] " + sweepCase.slot.key;
                QVERIFY2(inThisStart.insert(key).second, ("one start changes a key twice: " + key).c_str());
                written[key].insert(changedValue(sweepCase));
            }
        }
        const std::string tooLong(5000, '9');
        QCOMPARE(written["[OTHER] HIDE"], (std::set<std::string>{"1024", "16777215", "-1"}));
        QCOMPARE(written["[Resume] WindowID"],
                 (std::set<std::string>{"1024,41254,", "41250,1024,", "16777215,41254,", "41250,16777215,", "-1,41254,",
                                        "41250,-1,"}));
        QCOMPARE(written["[Resume] DumpWindow1Placement"].size(), std::size_t{12});
        QVERIFY(written["[Resume] DumpWindow1Placement"].count("44,0,1,16777215"));
        QCOMPARE(written["[DumpWindow] Font"], (std::set<std::string>{tooLong}));
    }
};

int runSavedStateTableTests(int argc, char** argv) {
    SavedStateTable tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "saved_state_table_test.moc"

/*
 * Supplies the C watch tests with programs to load, scripted answers to the dialogs, and one model
 * shared by the windows a test opens. A test loads a program, opens windows by kind, sends them
 * update codes and reads the rows back from the model. Prompts take their answers from queues and
 * log each question, so a test can check what was asked as well as what came of it. Windows refer
 * to the model and to the prompts, so they have to go first when a test ends.
 */
#include "cwatch_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"

#include "core/api/cexp.h"
#include "core/api/in1.h"
#include "core/api/load.h"

#include "tests/host/program_fixture.h"

#include <fstream>

namespace qel::host::test {

const char* const kCwatchProgram = R"(struct inner { short s; char c; };
struct rec {
    int a;
    union { int i; char bytes[4]; };
    struct inner in;
    int *p;
};
struct flex { int n; int tail[]; };
int x = 7;
int b = 2, A = 1, a = 3;
int arr99[99];
int arr100[100];
struct rec s = {1, {0x41424344}, {-3, 'x'}, &x};
struct rec *p = &s;
struct flex fl = {3};
int *ip = &x;
static int file_only = 11;

int sum(int count) {
    int total = count;
    {
        int inner_v = 4;
        total += inner_v;
    }
    return total + file_only;
}

int main(void) { return sum(x) + arr99[1] + arr100[2] + fl.n + p->a + *ip; }
)";

// path_depth() reads all four constants, while calls is written to and so remains a real variable.
// For "a/b/c" two separators add 2 each, and 4 - 3 + 1 returns 2.
const std::vector<std::pair<std::string, std::string>> kConstantsProgram = {
    {"paths.c", R"(static const char sep = '/';
static const signed char bias = -3;
static const unsigned short magic = 0xBEEF;
static int calls;

int path_depth(const char *path)
{
    const int step = 2;
    int depth = 0;
    calls++;
    for (; *path; path++)
        if (*path == sep)
            depth += step;
    return depth + bias + (magic & 1);
}
)"},
    {"main.c", R"(int path_depth(const char *path);
int main(void) { return path_depth("a/b/c"); }
)"},
};

// An empty queue and an empty entry both answer as a cancelled dialog, but the entry is used up,
// so a script can cancel once and then go on.
std::optional<std::string> ScriptedCwatchPrompts::nextText() {
    if (texts.empty()) return std::nullopt;
    auto text = texts.front();
    texts.pop_front();
    return text;
}

std::optional<std::string> ScriptedCwatchPrompts::addExpression(const std::string& preset) {
    asked.push_back("add " + preset);
    return nextText();
}

// Shares its queue with addExpression() and setValue(), so a script lists the texts in the order
// in which the dialogs come up.
std::optional<std::string> ScriptedCwatchPrompts::addPointerExpression(const std::string& preset) {
    asked.push_back("add* " + preset);
    return nextText();
}

std::optional<std::string> ScriptedCwatchPrompts::setValue() {
    asked.push_back("set");
    return nextText();
}

std::optional<ArrayRange> ScriptedCwatchPrompts::arrayRange(const std::string&, const std::string& start,
                                                            const std::string& end) {
    // Logged before the queue is looked at, so a cancelled question is on record too. The message
    // is left out.
    asked.push_back("range " + start + " " + end);
    if (ranges.empty()) return std::nullopt;
    auto range = ranges.front();
    ranges.pop_front();
    return range;
}

bool ScriptedCwatchPrompts::confirmDeleteAll() {
    asked.push_back("delete all");
    // A fixed answer, not a queue: it holds for each question until the test changes it.
    return deleteAll;
}

std::optional<std::string> ScriptedCwatchPrompts::ramMonitorArea(const std::string& start) {
    asked.push_back("area " + start);
    // A caller that asks again after a refused entry ends here once the script runs out, as if
    // cancelled.
    if (areas.empty()) return std::nullopt;
    auto area = areas.front();
    areas.pop_front();
    return area;
}

std::optional<AccessColours> ScriptedCwatchPrompts::accessColours(const AccessColours&) {
    asked.push_back("colours");
    return std::nullopt;
}

std::optional<std::int32_t> ScriptedCwatchPrompts::samplingPeriod(std::int32_t milliseconds) {
    asked.push_back("sampling " + std::to_string(milliseconds));
    return std::nullopt;
}

void CwatchTest::SetUp() {
    ProgramTargetTest::SetUp();
    if (IsSkipped()) return;
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
    watchFile_ = (folder_.path() / "prog.cwp").string();
    profile_ = folder_.path() / "qelvar.ini";
    std::ofstream(profile_) << "";
    vqbApp().SetProfileFile(profile_);
    // The chosen frame is kept in the core, which is linked into the test program, so one left by
    // an earlier test would still apply.
    CEXP_Clear_UpDown_Addr();
}

void CwatchTest::TearDown() {
    // Each view holds a reference to the model, so the views go before it; the recording services
    // are removed after both.
    for (auto& view : views_) view.reset();
    model_.reset();
    vqbApp().SetProfileFile({});
    ui::installUiServices(nullptr);
    ProgramTargetTest::TearDown();
}

bool CwatchTest::loadProgram(const char* source) {
    // A failed connection, a build that yields no file and a refused download all come back as the
    // same false.
    if (!connect({})) return false;
    const std::string elf = buildProgram(folder_.path(), {{"prog.c", source}});
    return !elf.empty() && downloadProgram(elf);
}

bool CwatchTest::downloadProgram(const std::string& elf) {
    constexpr std::int32_t kDownload = 4, kElfDwarf2 = 3, kSectionsCrossType = 10;
    return LOAD_File(elf.c_str(), "", kDownload, kElfDwarf2, kSectionsCrossType, nullptr, 0, "", "Qelvar") == 1;
}

CwatchModel& CwatchTest::model() {
    if (!model_) {
        // Made on first use and then kept. The clock reads now_ at each call, so a test moves time
        // on by assigning to it; the watch file's path is looked up the same way.
        model_ = std::make_unique<CwatchModel>(coreFunctions(), recordingErrors(), [this] { return now_; });
        model_->setWatchPointPath([this] { return watchFile_; });
    }
    return *model_;
}

CwatchViewModel& CwatchTest::open(int kind, int lines) {
    auto& view = views_[kind];
    // A window already open for this kind is replaced, and references to it end here.
    view = std::make_unique<CwatchViewModel>(model(), kind, prompts_);
    view->Open();
    // The height decides which rows count as visible: with 3 lines only the first three get their
    // labels.
    view->setGeometry(lines, lines, 80);
    view->OnUpdate(1202);
    return *view;
}

void CwatchTest::close(int kind) { views_[kind].reset(); }

std::vector<std::string> CwatchTest::rows(int kind) {
    std::vector<std::string> texts;
    for (const auto& item : model().list(kind).items)
        texts.push_back(std::string(std::size_t(item.level) * 2, ' ') + item.expression);
    // Two blanks a level: a row at level 2 starts after four.
    return texts;
}

int CwatchTest::find(int kind, const std::string& expression) {
    const auto& items = model().list(kind).items;
    // Compares the bare expression, without the indentation rows() adds, and takes the first
    // match; -1 means no such row.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].expression == expression) return static_cast<int>(i);
    return -1;
}

}  // namespace qel::host::test

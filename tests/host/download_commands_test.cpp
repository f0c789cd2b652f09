// The download commands over the real core's lists, with a prompt that
// answers from a queue: the dialog's request, asking again for a file of
// another kind, and the load kind each command downloads with.
#include "host/frame/commands/download_commands.h"
#include "host/frame/app/core_functions.h"
#include "tests/host/host_fixture.h"

#include <deque>

namespace qel::host::test {
namespace {

class QueuedDownloadPrompt final : public PromptPort {
public:
    std::optional<std::string> openFile(const FileDialogRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<FileDialogRequest> requests;
};

using DownloadCommandsTest = HostTest;

TEST_F(DownloadCommandsTest, TheDialogIsAskedAgainUntilTheCoreAcceptsTheFile) {
    QueuedDownloadPrompt prompt;
    prompt.answers = {"/w/notes.txt", "/w/build/prog.ELF"};
    std::vector<std::string> loads;
    int errors = 0;
    DownloadCommands commands(coreFunctions(), {&prompt,
                                                [&](const std::string& path, int kind) {
                                                    loads.push_back(path + " " + std::to_string(kind));
                                                    return 0;
                                                },
                                                [&] { ++errors; },
                                                [] { return false; },
                                                [] { return true; }});
    commands.download(kDownloadKinds[0]);
    ASSERT_EQ(prompt.requests.size(), 2u);
    EXPECT_EQ(prompt.requests[0].title, "Download");
    EXPECT_FALSE(prompt.requests[0].filter.empty());
    EXPECT_EQ(loads, std::vector<std::string>{"/w/build/prog.ELF 4"});
    // The failed download shows the core's error.
    EXPECT_EQ(errors, 1);

    // Cancel ends the command.
    prompt.requests.clear();
    commands.download(kDownloadKinds[2]);
    EXPECT_EQ(prompt.requests.size(), 1u);
    EXPECT_EQ(prompt.requests[0].title, "Download (Symbol)");
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(DownloadCommandsTest, EnableRulesFollowRunStateAndEditing) {
    QueuedDownloadPrompt prompt;
    bool running = false;
    bool available = true;
    DownloadCommands commands(coreFunctions(), {&prompt, {}, {}, [&] { return running; }, [&] { return available; }});
    CommandRouter router;
    commands.addTo(router);
    for (const DownloadKind& kind : kDownloadKinds) EXPECT_TRUE(router.enabled(kind.id)) << kind.id;
    running = true;
    for (const DownloadKind& kind : kDownloadKinds) EXPECT_FALSE(router.enabled(kind.id)) << kind.id;
    // Nothing to download with: all off.
    running = false;
    available = false;
    for (const DownloadKind& kind : kDownloadKinds) EXPECT_FALSE(router.enabled(kind.id)) << kind.id;
}

TEST(PromptFilters, PipeFiltersBecomeQtNameFilters) {
    EXPECT_EQ(qtNameFilters("Dulo program (*.xvn)|*.xvn|ELF|*.elf;*.x|All files (*.*)|*.*||"),
              "Dulo program (*.xvn);;ELF (*.elf *.x);;All files (*.*)");
    EXPECT_EQ(qtNameFilters(""), "");
    // A display text without its pattern is dropped at the end.
    EXPECT_EQ(qtNameFilters("Text|*.txt|Lonely"), "Text (*.txt)");
    EXPECT_EQ(qtNameFilters("Script Files (*.scr) | *.scr ||"), "Script Files (*.scr)");
}

}  // namespace
}  // namespace qel::host::test

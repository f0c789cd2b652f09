/*
 * Checks the link between the host and a development environment, from the options on the command
 * line to the bytes or arguments that arrive at the other end. The options choose one of three
 * ways to open a file: starting an editor, sending a text request, or sending a binary record.
 * Editor cases run a recorder program and read back the file it writes; socket cases listen with
 * Partner on a path in the test's temporary folder. Message boxes go to a recording service, which
 * lets the tests tell failures that are shown from those left to the caller.
 */
#include "host/frame/idelink/editor_command.h"
#include "host/frame/idelink/ide_link.h"
#include "host/frame/idelink/ide_records.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/host/idelink/partner_socket.h"
#include "tests/support/long_paths.h"
#include "tests/support/sim_process.h"
#include "tests/support/child_end.h"
#include "tests/support/reachable_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

namespace qel::host::idelink::test {
namespace {

using namespace std::chrono_literals;

// Lays out each value as four bytes, lowest first, whatever the byte order of the machine: 276 is
// 0x114 and becomes 14 01 00 00.
std::string words(std::initializer_list<std::uint32_t> values) {
    std::string out;
    for (const auto value : values) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
    }
    return out;
}

class IdeLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
    }
    void TearDown() override { ui::installUiServices(nullptr); }

    // Holds the texts since the start of the test, oldest first, so callers compare counts before
    // and after a step.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }

    // The recorder's lines: its folder first, then each argument.
    std::vector<std::string> recorded(std::chrono::milliseconds wait = 3s) const {
        // The editor is a process of its own and may still be running when OpenFile returns, hence
        // the polling. If the file never appears, the stream reads nothing and the result is
        // empty.
        const auto file = folder_.path() / "recorded";
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        std::vector<std::string> lines;
        // Goes by the length and not by line ends, so an argument may itself hold colons or
        // newlines. For "5:+42:7" the colon is at 1, the text is the five characters from 2, and
        // the next entry starts at 8, past the newline.
        for (std::size_t at = 0; at < text.size();) {
            const auto colon = text.find(':', at);
            const auto size = std::stoul(text.substr(at, colon - at));
            lines.push_back(text.substr(colon + 1, size));
            at = colon + 1 + size + 1;
        }
        return lines;
    }

    system::TemporaryFolder folder_ = qel::test::reachableTemporaryFolder("qelvar-idelink-");
    std::shared_ptr<ui::RecordingUiServices> ui_;
};

// Between -ed and -zdi the later one wins, while -zim together with -zdi gives Record in either
// order. Option names ignore case and need a leading dash or slash.
TEST_F(IdeLinkTest, TheOrderOfTheOptionsDecidesTheMode) {
    struct Case {
        const char* commandLine;
        LinkMode mode;
    };
    for (const Case& c : {
             Case{"", LinkMode::None},
             Case{"program.scr -LOAD=a.abs", LinkMode::None},
             Case{"-zim=/run/ide", LinkMode::TextRequest},
             Case{"-zdi=7 -zim=/run/ide", LinkMode::Record},
             Case{"-zim=/run/ide -zdi=7", LinkMode::Record},
             Case{"-zdi=7 -ed=myedit", LinkMode::Editor},
             Case{"-ed=myedit -zdi=7", LinkMode::Record},
             Case{"-ED=myedit", LinkMode::Editor},
             Case{"/ed=myedit", LinkMode::Editor},
             Case{"ed=myedit", LinkMode::None},
         }) {
        IdeLink link;
        EXPECT_EQ(link.ParseCommandLine(c.commandLine), 1);
        EXPECT_EQ(link.mode(), c.mode) << c.commandLine;
    }
    IdeLink link;
    // Quotes keep the blanks inside a value, and an option without "=" leaves its value empty, as
    // -zim does for the window.
    link.ParseCommandLine(R"(-ED="/opt/my editor/ed" /Op="%file% +%line%" -zim -zdi=12)");
    EXPECT_EQ(link.editor(), "/opt/my editor/ed");
    EXPECT_EQ(link.arguments(), "%file% +%line%");
    EXPECT_EQ(link.window(), "");
    EXPECT_EQ(link.channel(), "12");
}

TEST_F(IdeLinkTest, TemplatesBecomeArgumentsWithTheirSubstitutions) {
    struct Case {
        const char* pattern;
        const char* file;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"%longfile% -n%line%", "/home/me/My Files/a.c", {"/home/me/My Files/a.c", "-n12"}},
        {"50%% %file%", "a.c", {"50%", "a.c"}},
        {"%FILE%:%Line%:%char%", "a.c", {"a.c:12:5"}},
        {"\"-g %file%\"  --", "b c.c", {"-g b c.c", "--"}},
        {"", "a.c", {}},
    };
    for (const auto& c : cases) {
        const auto built = editorArguments(c.pattern, c.file, 12, 5);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(built)) << c.pattern;
        EXPECT_EQ(std::get<std::vector<std::string>>(built), c.arguments) << c.pattern;
    }
    struct Failure {
        const char* pattern;
        const char* message;
    };
    // The first pattern opens a substitution that no second percent sign closes; the second closes
    // one whose name is unknown, and the message quotes that name.
    for (const Failure& f : {Failure{"-n%line", "Substitution string not terminated"},
                             Failure{"%lines%", "Invalid substitution string:\n'lines'"}}) {
        const auto built = editorArguments(f.pattern, "a.c", 1, 1);
        ASSERT_TRUE(std::holds_alternative<TemplateError>(built)) << f.pattern;
        EXPECT_EQ(std::get<TemplateError>(built).message, f.message);
    }
}

TEST_F(IdeLinkTest, AnyFileNameReachesTheEditorAsOneArgument) {
    ::setenv("QELVAR_RECORDER_OUT", (folder_.path() / "recorded").c_str(), 1);
    const std::string recorder = qel::test::binDir() + "/qelvar-test-recorder";
    for (const std::string& name : {std::string("/tmp/my file.c"), std::string("a\"b.c"), std::string("x; rm -rf y.c"),
                                   std::string("$(touch pwned).c"), std::string("`id`'s.c")}) {
        // Without this, recorded() would find the previous round's file and return its lines at
        // once.
        std::filesystem::remove(folder_.path() / "recorded");
        IdeLink link;
        // The quotes surround the whole option because the template contains a blank.
        link.ParseCommandLine(("-ed=" + recorder + " \"-op=%longfile% +%line%:%char%\"").c_str());
        EXPECT_EQ(link.OpenFile(name.c_str(), 42, 7), 1);
        const auto lines = recorded();
        // The recorder's folder, the file name and the position: a name split at a blank would
        // give more than three.
        ASSERT_EQ(lines.size(), 3u) << name;
        EXPECT_EQ(lines[1], name);
        EXPECT_EQ(lines[2], "+42:7");
    }
    // A shell given the name "$(touch pwned).c" would have created this file.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_TRUE(messages().empty());
    ::unsetenv("QELVAR_RECORDER_OUT");
}

TEST_F(IdeLinkTest, EditorProblemsAreShownAndNothingStarts) {
    struct Case {
        const char* commandLine;
        const char* message;
    };
    for (const Case& c : {Case{"-ed=/no/such/editor -op=%file%", "Unable to run: '/no/such/editor a.c'"},
                          Case{"-ed=true -op=%file", "Substitution string not terminated"},
                          Case{"-ed=true -op=%lines%", "Invalid substitution string:\n'lines'"}}) {
        IdeLink link;
        link.ParseCommandLine(c.commandLine);
        // The recorder keeps the messages of earlier cases, so each case is measured by how much
        // the count grows.
        const auto before = messages().size();
        EXPECT_EQ(link.OpenFile("a.c", 1, 1), 0);
        ASSERT_EQ(messages().size(), before + 1) << c.commandLine;
        EXPECT_EQ(messages().back(), c.message);
    }
    // Without a template the editor is not started at all.
    IdeLink link;
    link.ParseCommandLine("-ed=/no/such/editor");
    link.OpenFile("a.c", 1, 1);
    // Three is one message from each case above, so the call without a template added none.
    EXPECT_EQ(messages().size(), 3u);
}

TEST_F(IdeLinkTest, RecordsReachTheEnvironmentByteForByte) {
    const auto socket = folder_.path() / "ide";
    // The socket listens from here on. A connection waits in its queue and the sent bytes are
    // buffered, so one thread can send first and receive afterwards.
    Partner partner(socket);

    IdeLink text;
    text.ParseCommandLine(("-zim=" + socket.string()).c_str());
    EXPECT_TRUE(text.PartnerExists());
    EXPECT_EQ(text.OpenFile("src/a.c", 12, 3), 1);
    // The request has 17 characters, padded with nulls to the fixed 279; the character position 3
    // is not part of it.
    std::string body = "-f=src/a.c -fl=12";
    body.resize(279, '\0');
    // Two words come before the body: the kind of the message and the length of what follows.
    EXPECT_EQ(partner.receive(), words({1, 279}) + body);
    EXPECT_EQ(text.OpenFile("", 12, 3), 0);  // no name, no request

    IdeLink records;
    records.ParseCommandLine(("-zim=" + socket.string() + " -zdi=-5").c_str());
    records.NotifyStart();
    // The body is four words and 260 name bytes, 16 + 260 = 276, and its first word repeats that
    // size. The channel -5 travels as its unsigned 32-bit pattern, FB FF FF FF on the wire.
    EXPECT_EQ(partner.receive(), words({101, 276, 276, std::uint32_t(-5), 0, 0}) + std::string(260, '\0'));
    EXPECT_EQ(records.OpenFile("src/a.c", 12, 3), 1);
    std::string name = "src/a.c";
    name.resize(260, '\0');
    EXPECT_EQ(partner.receive(), words({102, 276, 276, std::uint32_t(-5), 12, 3}) + name);

    // A 300-character name keeps its first 260 characters, unterminated.
    const std::string longName(300, 'n');
    records.OpenFile(longName.c_str(), 1, 1);
    const std::string received = partner.receive();
    // An overlong name does not lengthen the record: 8 bytes of frame and 276 of body, as for a
    // short one.
    ASSERT_EQ(received.size(), 8u + 276u);
    EXPECT_EQ(received.substr(8 + 16), std::string(260, 'n'));
}

// The environment's socket may lie deep (in a home folder, a long $TMPDIR):
// its path past what a socket address holds reaches it all the same.
TEST_F(IdeLinkTest, APartnerAtAPathOfAnyLengthGetsTheFrame) {
    // A Linux socket address has 108 bytes for the path, so 108 characters leave no room for the
    // ending null and 300 are far beyond it.
    for (const std::size_t length : {std::size_t(0), std::size_t(108), std::size_t(300)}) {
        const auto socket =
            qel::test::folderForLength(folder_.path() / std::to_string(length), std::string("/ide").size(), length) /
            "ide";
        SCOPED_TRACE("a path of " + std::to_string(socket.native().size()) + " characters");
        Partner partner(socket);
        const std::string sent = frame(1, "-f=a.c -fl=1");
        EXPECT_TRUE(sendToPartner(socket, sent));
        EXPECT_EQ(partner.receive(), sent);
    }
}

TEST_F(IdeLinkTest, TextRequestIsCutToItsBuffer) {
    // Of the 279 bytes the last is a null, so 278 are left for text: "-f=" and 275 of the 400
    // letters. The line number no longer fits. Unlike the name in a record, the text stays
    // terminated.
    const std::string text = textRequest(std::string(400, 'f'), 7);
    ASSERT_EQ(text.size(), 279u);
    EXPECT_EQ(text.substr(0, 3), "-f=");
    EXPECT_EQ(text[278], '\0');
    EXPECT_EQ(text.find('\0'), 278u);
}

TEST_F(IdeLinkTest, NobodyListeningIsNoError) {
    IdeLink link;
    link.ParseCommandLine(("-zim=" + (folder_.path() / "absent").string() + " -zdi=1").c_str());
    link.NotifyStart();
    // Being active follows from the options alone and says nothing about whether anyone listens; a
    // link that parsed no options is inactive.
    EXPECT_TRUE(link.IsActive());
    EXPECT_FALSE(link.PartnerExists());
    // Not shown here: the caller says the file could not be opened.
    EXPECT_EQ(link.OpenFile("a.c", 1, 1), 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(IdeLink().IsActive());
}

TEST_F(IdeLinkTest, APartnerThatNeverAcceptsHoldsNothingUp) {
    const auto socket = folder_.path() / "stuck";
    StuckPartner partner(socket);
    // With room left in the queue a connect would succeed at once, and the cases below would not
    // meet a partner that makes them wait.
    ASSERT_TRUE(partner.full());
    IdeLink text;
    text.ParseCommandLine(("-zim=" + socket.string()).c_str());
    IdeLink records;
    records.ParseCommandLine(("-zim=" + socket.string() + " -zdi=3").c_str());
    struct Case {
        const char* name;
        std::function<int()> request;
    };
    const Case cases[] = {
        {"a text request", [&] { return text.OpenFile("a.c", 1, 1); }},
        {"a record", [&] { return records.OpenFile("a.c", 1, 1); }},
        {"the start record", [&] {
             records.NotifyStart();
             return 0;
         }},
    };
    for (const Case& c : cases) {
        // Runs on a thread of its own, so that a request that hangs can be noticed here instead of
        // hanging the test.
        auto done = std::async(std::launch::async, c.request);
        if (done.wait_for(kPartnerWait * 5) != std::future_status::ready) {
            ADD_FAILURE() << c.name << " waits for the partner without a bound";
            // Closing the listening socket makes the blocked connect give up. The wait that
            // follows, and the future's destructor, would otherwise block for as long as the
            // request does.
            partner.end();
            done.wait();
            return;
        }
        EXPECT_EQ(done.get(), 0) << c.name << ": the partner never took it";
    }
    // Not shown here, as when nobody listens: the caller says so.
    EXPECT_TRUE(messages().empty());
}

TEST_F(IdeLinkTest, APartnerOfAnotherUserGetsNothing) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t kNobody = 65534;
    ::chmod(folder_.path().c_str(), 0777);
    // The folder was opened to everybody just before, because the child has to create its socket
    // there after giving up root.
    const auto socket = folder_.path() / "foreign";
    const pid_t impostor = ::fork();
    if (impostor == 0) {
        // The group changes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        // A long path is reached through /proc/self/fd, which the change of
        // user closes to the process itself until it is dumpable again.
        ::prctl(PR_SET_DUMPABLE, 1);
        // Made after the change of user, so the socket belongs to the other user. The child leaves
        // through _exit, which keeps it from running the test program's own clean-up.
        Partner partner(socket);
        ::chmod(socket.c_str(), 0666);
        ::_exit(partner.receive().empty() ? 0 : 1);
    }
    // The partner listens once its socket is open to all, which it makes
    // after it has bound it.
    const auto openToAll = [&] {
        // The socket does not exist at first; the error code turns that into another round of
        // waiting instead of an exception.
        std::error_code error;
        const auto perms = std::filesystem::status(socket, error).permissions();
        return !error && (perms & std::filesystem::perms::others_write) != std::filesystem::perms::none;
    };
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!openToAll() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(openToAll()) << "the partner never listened";
    EXPECT_FALSE(sendToPartner(socket, frame(1, "-f=a.c -fl=1")));
    // The child ends by itself, as receive() stops waiting for a connection after two seconds.
    const auto end = qel::test::waitForChild(impostor, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.said;
    const int status = end.status;
    EXPECT_TRUE(WIFEXITED(status));
    // The child ends with 0 when nothing arrived, 1 when bytes did, and 2 when it could not change
    // its user.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the partner received bytes";
}

}  // namespace
}  // namespace qel::host::idelink::test

// Times a client's one-at-a-time reads on the person's desktop against the
// desktop started for automation alone, in one run: `qelvar` as
// `scripts/run --desktop` starts it (its settings, the example program
// named with `-LOAD`, its windows on the screen) and `qelvar -Automation`,
// each over its own qelvarsim (a separate process, over TCP), each with its
// own folders. One connection asks `Get_Mem` of one byte, waits for the
// reply and asks again; beside it, `Get_PC`, which the desktop answers
// without the link, so that what a read costs beyond the desktop's own
// round trip shows. The rounds of the two desktops and the two calls
// alternate, so that the machine's load falls on all alike. Prints the
// calls answered per second (median, lowest and highest of the rounds), the
// person's desktop's rate as a share of the other's (goal: at least half)
// and the -Automation desktop's reads (goal: at least 20,000 a second on a
// quiet machine).
// Run by hand: desktop_get_mem_bench [--rounds N] [--calls N] [--platform P]
// (P: offscreen, the default, or xcb for the display DISPLAY names, an Xvfb
// of your own: what a person's X desktop costs).
#include "host/frame/automation/frame_codec.h"
#include "platform/system/write_all.h"
#include "tests/support/desktop_start_files.h"
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using qel::host::automation::encodeFrame;
using qel::host::automation::FrameReader;
using Clock = std::chrono::steady_clock;

namespace {

// Internal RAM, which the example program leaves alone.
constexpr int kReadAddress = 0x400;

int connectTo(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket.native().size() >= sizeof address.sun_path) return -1;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// One reply's body; nothing when the connection ended or nothing came for 30 s.
std::optional<std::string> readReply(int fd, FrameReader& reader) {
    std::string body;
    char bytes[4096];
    for (;;) {
        if (reader.next(body) == FrameReader::Next::Message) return body;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 30000) != 1) return std::nullopt;
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
        if (got <= 0) return std::nullopt;
        reader.append(std::string_view(bytes, std::size_t(got)));
    }
}

// The calls timed: a read of one byte over the link, and the program
// counter, which the desktop answers from what it holds.
struct Call {
    const char* method;
    std::string params;
};
const Call kGetMem{"Get_Mem", std::to_string(kReadAddress) + ",1"};
const Call kGetPc{"Get_PC", ""};

// Calls answered per second over `count` one-at-a-time calls; 0 when a
// reply is missing or a call failed.
double callsPerSecond(int fd, int count, const Call& call) {
    FrameReader reader;
    const std::string head = std::string(R"(,"method":")") + call.method + R"(","params":[)" + call.params + "]}";
    const auto start = Clock::now();
    for (int id = 1; id <= count; ++id) {
        const std::string request = encodeFrame(R"({"id":)" + std::to_string(id) + head);
        if (!qel::system::writeAll(fd, request.data(), request.size())) return 0;
        const auto reply = readReply(fd, reader);
        if (!reply || reply->find(R"("ret":1)") == std::string::npos) {
            std::fprintf(stderr, "%s: %s\n", call.method, reply ? reply->c_str() : "no reply");
            return 0;
        }
    }
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

// A desktop program of its own: its simulator, folders and connection.
class Desktop {
public:
    Desktop(const fs::path& folder, bool automationOnly, const fs::path& program, std::string& why)
        : name_(automationOnly ? "-Automation desktop" : "person's desktop") {
        for (const char* sub : {"run", "config", "data", "init"}) fs::create_directories(folder / sub);
        fs::permissions(folder / "run", fs::perms::owner_all);
        sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        if (!sim_) return;
        std::ofstream(folder / "init" / "qelvar.ini")
            << qel::test::desktopRunSettings(qel::test::binDir(), sim_->firstLine());
        log_ = folder / "desktop.log";
        pid_ = ::fork();
        if (pid_ == 0) {
            const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
            const std::string desktop = qel::test::binDir() + "/qelvar";
            const std::string init = "-INITDIR=" + (folder / "init").string();
            const std::string load = "-LOAD=" + program.string();
            if (automationOnly)
                ::execl(desktop.c_str(), desktop.c_str(), init.c_str(), "-Automation", static_cast<char*>(nullptr));
            else
                ::execl(desktop.c_str(), desktop.c_str(), init.c_str(), load.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The product of the shipped definition file.
        const fs::path socket = folder / "run" / "qelvar" / "qelvar" / "automation";
        for (const auto until = Clock::now() + std::chrono::seconds(60); fd_ < 0 && Clock::now() < until;) {
            fd_ = connectTo(socket);
            if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (fd_ < 0) why = name_ + " does not serve; see " + log_.string();
        // Its start-up (the program's load) over before the first round.
        else if (callsPerSecond(fd_, 50, kGetMem) == 0) why = name_ + " does not read; see " + log_.string();
    }
    ~Desktop() {
        if (fd_ >= 0) ::close(fd_);
        if (pid_ <= 0) return;
        // The -Automation desktop ends with its last client; the person's
        // is asked to.
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (const auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool serving() const { return fd_ >= 0; }
    int connection() const { return fd_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::optional<qel::test::SimProcess> sim_;
    fs::path log_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int calls = 2000;
    std::string platform = "offscreen";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--calls" && i + 1 < argc) calls = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--platform" && i + 1 < argc) platform = argv[++i];
        else {
            std::fprintf(stderr, "usage: desktop_get_mem_bench [--rounds N] [--calls N] [--platform P]\n");
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    char pattern[] = "/tmp/qelvar-get-mem-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path work = pattern;
    const fs::path program = work / "first_program.elf";
    const std::string build = "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" + program.string() + "'";
    if (std::system(build.c_str()) != 0) {
        std::fprintf(stderr, "could not build the example program (gcc -m32)\n");
        return 1;
    }
    int status = 0;
    {
        std::string why;
        Desktop person(work / "person", false, program, why);
        std::optional<Desktop> automation;
        if (why.empty()) automation.emplace(work / "automation", true, program, why);
        if (!why.empty()) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        // Rates by desktop (0: the person's, 1: -Automation) and call (0:
        // Get_Mem, 1: Get_PC).
        const std::array<const Desktop*, 2> desktops{&person, &*automation};
        const std::array<const Call*, 2> timed{&kGetMem, &kGetPc};
        std::array<std::array<std::vector<double>, 2>, 2> rates;
        for (int round = 0; round < rounds && status == 0; ++round) {
            for (std::size_t d = 0; d < 2; ++d) {
                for (std::size_t c = 0; c < 2; ++c) {
                    rates[d][c].push_back(callsPerSecond(desktops[d]->connection(), calls, *timed[c]));
                    if (rates[d][c].back() == 0) status = 1;
                }
            }
        }
        if (status == 0) {
            std::printf("One call at a time, one connection, %s, %d rounds of %d calls, load average %s\n",
                        platform.c_str(), rounds, calls, loadAverage().c_str());
            for (std::size_t d = 0; d < 2; ++d) {
                for (std::size_t c = 0; c < 2; ++c) {
                    const auto& r = rates[d][c];
                    std::printf("  %-22s %-8s %8.0f calls/s  (%.0f .. %.0f)\n", desktops[d]->name().c_str(),
                                timed[c]->method, median(r), *std::min_element(r.begin(), r.end()),
                                *std::max_element(r.begin(), r.end()));
                }
            }
            std::printf("  person's desktop / -Automation desktop, Get_Mem: %.2f (goal at least 0.5)\n",
                        median(rates[0][0]) / median(rates[1][0]));
            std::printf("  -Automation desktop, Get_Mem / Get_PC: %.2f; Get_Mem %.0f reads/s (goal at least 20000 on a "
                        "quiet machine)\n",
                        median(rates[1][0]) / median(rates[1][1]), median(rates[1][0]));
        }
    }
    fs::remove_all(work);
    return status;
}

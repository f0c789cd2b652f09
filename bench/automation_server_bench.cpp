// Times the automation server of the desktop program as its clients meet it:
// `qelvar -Automation` over the built libraries and qelvarsim (a separate
// process, over TCP), started once, and clients on its real socket. For
// requests that stay in the program (UnLock) and requests that ask the
// target (Get_PC), it prints the requests answered per second:
//   - one client and 4 clients, each asking one request at a time (each
//     waits for its reply before it asks the next);
//   - one, 4 and 100 clients, each writing all of its requests while a
//     thread of its own reads the replies as they come;
// and the seconds one Put_Mem_Array of 65,535 bytes holds the others.
// Prints per figure the median, lowest and highest of the rounds.
// Run by hand: automation_server_bench [--rounds N] [--program PATH]
// (PATH: another build's qelvar, to compare; the settings and the
// simulator stay this build's).
#include "host/frame/automation/frame_codec.h"
#include "platform/system/write_all.h"
#include "tests/support/desktop_start_files.h"
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using qel::host::automation::encodeFrame;
using qel::host::automation::FrameReader;
using Clock = std::chrono::steady_clock;

namespace {

int connectTo(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// The number of replies read, up to `count`; fewer when the connection
// ended or nothing came for 30 s.
int readReplies(int fd, int count) {
    FrameReader reader;
    std::string body;
    char bytes[65536];
    int answered = 0;
    while (answered < count) {
        while (answered < count && reader.next(body) == FrameReader::Next::Message) ++answered;
        if (answered == count) break;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 30000) != 1) break;
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
        if (got <= 0) break;
        reader.append(std::string_view(bytes, std::size_t(got)));
    }
    return answered;
}

std::string requestsOf(const std::string& method, int count) {
    std::string bytes;
    for (int id = 1; id <= count; ++id) {
        bytes += encodeFrame(R"({"id":)" + std::to_string(id) + R"(,"method":")" + method + R"("})");
    }
    return bytes;
}

// `count` connections; fewer when one could not be made (those made are
// closed then).
std::vector<int> connectAll(const fs::path& socket, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = connectTo(socket);
        if (fd < 0) {
            for (const int made : fds) ::close(made);
            return {};
        }
        fds.push_back(fd);
    }
    return fds;
}

// Requests per second of `clients` connections that each write `each`
// requests at once and read the replies as they come; 0 when a reply is
// missing.
double pipelined(const fs::path& socket, const std::string& method, int clients, int each) {
    const std::string requests = requestsOf(method, each);
    const std::vector<int> fds = connectAll(socket, clients);
    if (int(fds.size()) < clients) return 0;
    std::atomic<int> answered{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (const int fd : fds) {
        threads.emplace_back([&, fd] { answered += readReplies(fd, each); });
        threads.emplace_back([&, fd] { qel::system::writeAll(fd, requests.data(), requests.size()); });
    }
    for (auto& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const int fd : fds) ::close(fd);
    return answered == clients * each ? answered / seconds : 0;
}

// Requests answered of one connection that waits for each reply.
int askOneByOne(int fd, const std::string& method, int count) {
    int answered = 0;
    for (int id = 1; id <= count; ++id) {
        const std::string request = encodeFrame(R"({"id":)" + std::to_string(id) + R"(,"method":")" + method + R"("})");
        if (!qel::system::writeAll(fd, request.data(), request.size())) break;
        if (readReplies(fd, 1) != 1) break;
        ++answered;
    }
    return answered;
}

// Requests per second of `clients` connections that each wait for every
// reply before they ask again; 0 when a reply is missing.
double oneAtATime(const fs::path& socket, const std::string& method, int clients, int each) {
    const std::vector<int> fds = connectAll(socket, clients);
    if (int(fds.size()) < clients) return 0;
    std::atomic<int> answered{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (const int fd : fds) threads.emplace_back([&, fd] { answered += askOneByOne(fd, method, each); });
    for (auto& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const int fd : fds) ::close(fd);
    return answered == clients * each ? answered / seconds : 0;
}

struct Figure {
    std::string name;
    std::vector<double> rounds;
};

void print(const Figure& figure) {
    auto sorted = figure.rounds;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-44s %10.1f   (%.1f .. %.1f)\n", figure.name.c_str(), sorted[sorted.size() / 2], sorted.front(),
                sorted.back());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::string program = qel::test::binDir() + "/qelvar";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--program") == 0) program = argv[i + 1];
    }
    char pattern[] = "/tmp/qelvar-automation-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path work = pattern;
    for (const char* folder : {"run", "config", "data", "init"}) fs::create_directories(work / folder);
    fs::permissions(work / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::string why;
    auto sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    if (!sim) {
        std::fprintf(stderr, "qelvarsim: %s\n", why.c_str());
        return 1;
    }
    std::ofstream(work / "init" / "qelvar.ini") << qel::test::desktopRunSettings(qel::test::binDir(), sim->firstLine());
    const pid_t desktop = ::fork();
    if (desktop == 0) {
        const int log = ::open((work / "desktop.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(log, 1);
        ::dup2(log, 2);
        const std::string init = "-INITDIR=" + (work / "init").string();
        ::execl(program.c_str(), program.c_str(), init.c_str(), "-Automation", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The product of the shipped definition file.
    const fs::path socket = work / "run" / "qelvar" / "qelvar" / "automation";
    // One connection kept for the whole run: the program ends with its last
    // client.
    int keeper = -1;
    for (const auto until = Clock::now() + std::chrono::seconds(30); keeper < 0 && Clock::now() < until;) {
        keeper = connectTo(socket);
        if (keeper < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (keeper < 0) {
        std::fprintf(stderr, "the desktop does not serve; see %s\n", (work / "desktop.log").c_str());
        ::kill(desktop, SIGKILL);
        return 1;
    }

    std::vector<Figure> figures;
    for (const std::string method : {"UnLock", "Get_PC"}) {
        const int total = method == "UnLock" ? 200000 : 40000;
        // A timer-bound server answers 200 one-at-a-time requests a second:
        // few enough that a round stays short then too.
        const int single = 1000;
        std::vector<Figure> rows(5);
        for (int round = 0; round < rounds; ++round) {
            rows[0].rounds.push_back(oneAtATime(socket, method, 1, single));
            rows[1].rounds.push_back(oneAtATime(socket, method, 4, single / 4));
            rows[2].rounds.push_back(pipelined(socket, method, 1, total));
            rows[3].rounds.push_back(pipelined(socket, method, 4, total / 4));
            rows[4].rounds.push_back(pipelined(socket, method, 100, total / 100));
        }
        const char* shapes[] = {"1 client, one at a time", "4 clients, one at a time", "1 client, all at once",
                                "4 clients, all at once", "100 clients, all at once"};
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i].name = method + "/s, " + shapes[i];
        figures.insert(figures.end(), rows.begin(), rows.end());
    }
    // The longest call that holds every other connection: 65,535 single
    // bytes, one exchange with the target each.
    std::string values;
    for (int i = 0; i < 65535; ++i) values += (i ? "," : "") + std::to_string(i & 0xFF);
    Figure longest{"s, one Put_Mem_Array of 65,535 bytes", {}};
    for (int round = 0; round < rounds; ++round) {
        const int fd = connectTo(socket);
        const std::string request =
            encodeFrame(R"({"id":1,"method":"Put_Mem_Array","params":[1048576,65535,1,[)" + values + "]]}");
        const auto start = Clock::now();
        const bool answered = fd >= 0 && qel::system::writeAll(fd, request.data(), request.size()) &&
                              readReplies(fd, 1) == 1;
        longest.rounds.push_back(answered ? std::chrono::duration<double>(Clock::now() - start).count() : 0);
        if (fd >= 0) ::close(fd);
    }
    std::printf("requests answered per second: median (lowest .. highest) of %d rounds; 0: replies missing\n",
                rounds);
    for (const auto& figure : figures) print(figure);
    print(longest);

    ::close(keeper);
    int status = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
        if (::waitpid(desktop, &status, WNOHANG) == desktop) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(desktop, SIGKILL);
    ::waitpid(desktop, &status, 0);
    fs::remove_all(work);
    return 0;
}

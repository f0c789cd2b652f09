// qelvar-automation [--socket PATH] [--product NAME] [--no-start]
//                   [--events N] [--wait MS] [REQUEST...]
//
// Sends each REQUEST (a JSON object such as {"method":"Get_PC"}; read one a
// line from standard input when none is given) to the automation server,
// starting the registered server when none answers, and prints every reply
// and event as one JSON line. After the last reply it goes on printing events
// until N more have come or MS milliseconds have passed. --help (-h) prints
// the usage. Exit status: 0 when every request was answered without an
// error, 1 otherwise, 2 for a usage error (the usage on standard error).
#include "host/automation_client/automation_connection.h"
#include "host/frame/automation/socket_path.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

// The longest wait for a single message, not for a whole request: each event that arrives before
// the reply starts it afresh.
constexpr auto kReplyWait = std::chrono::seconds(60);

constexpr const char* kUsage =
    "usage: qelvar-automation [--socket PATH] [--product NAME] [--no-start] [--events N] [--wait MS] "
    "[REQUEST...]\n"
    "  REQUEST     a JSON object such as {\"method\":\"Get_PC\"}; one a line from standard input when none\n"
    "              is given\n"
    "  --socket    the server's socket (default: the one of the product)\n"
    "  --product   the product whose server to ask (default: vq_dove)\n"
    "  --no-start  do not start the registered program when no server answers\n"
    "  --events N  after the last reply, print events until N more have come\n"
    "  --wait MS   after the last reply, print events for MS milliseconds\n"
    "  --help, -h  print this and end\n"
    "Exit status: 0 when every request was answered without an error, 1 otherwise, 2 for a usage error.\n";

// Returns the exit status, so that main can report and leave in one statement.
int usage(const std::string& why) {
    std::cerr << "qelvar-automation: " << why << "\n" << kUsage;
    return 2;
}

// A count or a time in milliseconds: a whole number from 0 to 2147483647,
// nothing else.
std::optional<long> boundedNumber(std::string_view text) {
    // from_chars skips no blanks and takes no plus sign, and `end` must reach the end of the text:
    // "12x" stops at the x and is refused. "-5" parses but fails the range check, and a number too
    // big for long comes back as an error.
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return value;
}

bool isEvent(const QJsonObject& message) { return message.contains("event"); }

}  // namespace

// All arguments are checked before the connection is opened, so a usage error neither starts a
// server nor sends the requests that came before it.
int main(int argc, char** argv) {
    std::string socketArgument;
    std::string product(host::automation::kDefaultProduct);
    bool startServer = true;
    long eventsWanted = 0;
    long waitMs = 0;
    std::vector<std::string> requests;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Steps `i` past the value, so the loop does not take it for an argument of its own; null
        // when the option is the last word.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--socket" || argument == "--product" || argument == "--events" || argument == "--wait") {
            const char* given = value();
            if (!given) return usage(argument + " lacks its value");
            if (argument == "--socket") socketArgument = given;
            if (argument == "--product") product = given;
            if (argument == "--events" || argument == "--wait") {
                const auto number = boundedNumber(given);
                if (!number) return usage(argument + " takes a whole number from 0 to 2147483647, not \"" + given + "\"");
                (argument == "--events" ? eventsWanted : waitMs) = *number;
            }
        } else if (argument == "--no-start") {
            startServer = false;
        } else if (!argument.empty() && argument[0] == '-') {
            return usage("unknown option " + argument);
        } else if (QJsonDocument::fromJson(QByteArray::fromStdString(argument)).isObject()) {
            requests.push_back(argument);
        } else {
            return usage("a request is a JSON object, not " + argument);
        }
    }
    if (requests.empty()) {
        // Reads to the end of input before connecting, so requests typed by hand go out only once
        // the input is closed.
        for (std::string line; std::getline(std::cin, line);) {
            if (!line.empty()) requests.push_back(line);
        }
    }

    std::string why;
    // An explicit --socket wins: the product's name is then not used to find a path.
    std::filesystem::path socket = socketArgument;
    if (socket.empty()) {
        const auto path = host::automation::automationSocketPath(product, why);
        if (!path) return usage(why);
        socket = *path;
    }
    auto connection = automation_client::AutomationConnection::open(socket, startServer, why);
    if (!connection) {
        std::cerr << "qelvar-automation: " << why << "\n";
        return 1;
    }

    bool allAnswered = true;
    int nextId = 1;
    for (const auto& text : requests) {
        QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
        // Text that does not parse yields an empty object. Lines from standard input get their
        // first check here; a bad one spoils the exit status, but the requests after it are still
        // sent.
        if (request.isEmpty()) {
            std::cerr << "qelvar-automation: not a JSON object: " << text << "\n";
            allAnswered = false;
            continue;
        }
        // Replies are matched by id, so a request without one gets the next number: 1, then 2. One
        // that brings its own id keeps it and uses up no number.
        if (!request.contains("id")) request.insert("id", nextId++);
        const QJsonValue id = request.value("id");
        if (!connection->send(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString())) {
            std::cerr << "qelvar-automation: the server closed the connection\n";
            return 1;
        }
        // One request at a time: the next is sent only after this one's reply. Whatever else
        // arrives meanwhile is printed as well.
        for (;;) {
            const auto reply = connection->receive(kReplyWait);
            if (!reply) {
                std::cerr << "qelvar-automation: no reply\n";
                return 1;
            }
            // endl flushes, so a program reading our output through a pipe sees each message as it
            // comes.
            std::cout << *reply << std::endl;
            const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(*reply)).object();
            if (isEvent(message)) {
                eventsWanted -= eventsWanted > 0 ? 1 : 0;
                continue;
            }
            // A message with another id has been printed but does not end the wait.
            if (message.value("id") != id) continue;
            if (message.contains("error")) allAnswered = false;
            break;
        }
    }

    // Counted from the last reply. Without --wait the deadline has passed at once, and the loop
    // runs only if events are still wanted.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (eventsWanted > 0 || Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Once the deadline has passed, events still wanted get up to kReplyWait per message:
        // --events 2 without --wait allows 60 seconds for each. Before that, the wait is cut to
        // the time left.
        const auto message = connection->receive(eventsWanted > 0 && left.count() <= 0 ? kReplyWait : left);
        // Silence and a closed connection both end the listening here, and neither changes the
        // exit status, which depends on the requests alone.
        if (!message) break;
        std::cout << *message << std::endl;
        eventsWanted -= eventsWanted > 0 ? 1 : 0;
    }
    return allAnswered ? 0 : 1;
}

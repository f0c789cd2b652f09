// qelvar-automation [--socket PATH] [--product NAME] [--no-start]
//                   [--events N] [--wait MS] [REQUEST...]
//
// Sends each REQUEST (a JSON object such as {"method":"Get_PC"}; read one a
// line from standard input when none is given) to the automation server,
// starting the registered server when none answers, and prints every reply
// and event as one JSON line. After the last reply it goes on printing events
// until N more have come or MS milliseconds have passed. Exit status: 0 when
// every request was answered without an error, 1 otherwise, 2 for a usage
// error.
#include "host/automation_client/automation_connection.h"
#include "host/frame/automation/socket_path.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace qel;
using Clock = std::chrono::steady_clock;

constexpr auto kReplyWait = std::chrono::seconds(60);

int usage(const char* why) {
    std::cerr << "qelvar-automation: " << why << "\n"
              << "usage: qelvar-automation [--socket PATH] [--product NAME] [--no-start] [--events N] "
                 "[--wait MS] [REQUEST...]\n";
    return 2;
}

bool isEvent(const QJsonObject& message) { return message.contains("event"); }

}  // namespace

int main(int argc, char** argv) {
    std::string socketArgument;
    std::string product(host::automation::kDefaultProduct);
    bool startServer = true;
    long eventsWanted = 0;
    long waitMs = 0;
    std::vector<std::string> requests;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (argument == "--socket" || argument == "--product" || argument == "--events" || argument == "--wait") {
            const char* given = value();
            if (!given) return usage("an option lacks its value");
            if (argument == "--socket") socketArgument = given;
            if (argument == "--product") product = given;
            if (argument == "--events") eventsWanted = std::strtol(given, nullptr, 10);
            if (argument == "--wait") waitMs = std::strtol(given, nullptr, 10);
        } else if (argument == "--no-start") {
            startServer = false;
        } else {
            requests.push_back(argument);
        }
    }
    if (requests.empty()) {
        for (std::string line; std::getline(std::cin, line);) {
            if (!line.empty()) requests.push_back(line);
        }
    }

    std::string why;
    std::filesystem::path socket = socketArgument;
    if (socket.empty()) {
        const auto path = host::automation::automationSocketPath(product, why);
        if (!path) return usage(why.c_str());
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
        if (request.isEmpty()) {
            std::cerr << "qelvar-automation: not a JSON object: " << text << "\n";
            allAnswered = false;
            continue;
        }
        if (!request.contains("id")) request.insert("id", nextId++);
        const QJsonValue id = request.value("id");
        if (!connection->send(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString())) {
            std::cerr << "qelvar-automation: the server closed the connection\n";
            return 1;
        }
        for (;;) {
            const auto reply = connection->receive(kReplyWait);
            if (!reply) {
                std::cerr << "qelvar-automation: no reply\n";
                return 1;
            }
            std::cout << *reply << std::endl;
            const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(*reply)).object();
            if (isEvent(message)) {
                eventsWanted -= eventsWanted > 0 ? 1 : 0;
                continue;
            }
            if (message.value("id") != id) continue;
            if (message.contains("error")) allAnswered = false;
            break;
        }
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (eventsWanted > 0 || Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const auto message = connection->receive(eventsWanted > 0 && left.count() <= 0 ? kReplyWait : left);
        if (!message) break;
        std::cout << *message << std::endl;
        eventsWanted -= eventsWanted > 0 ? 1 : 0;
    }
    return allAnswered ? 0 : 1;
}

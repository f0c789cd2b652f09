/*
 * Carries requests from the debugger to the program that edits the sources. ParseCommandLine
 * settles the mode and the partner's details, and NotifyStart, OpenFile and PartnerExists act on
 * them, so it has to run first. The socket modes build their bytes with textRequest or record,
 * wrap them with frame and open a new connection for each request. Editor mode starts a child
 * process and keeps its id until a later start collects it.
 */
#include "host/frame/idelink/ide_link.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/local_socket.h"
#include "host/frame/automation/peer_credentials.h"
#include "host/frame/idelink/editor_command.h"
#include "host/frame/idelink/ide_records.h"
#include "host/frame/idelink/link_options.h"
#include "platform/settings/ascii_case.h"
#include "platform/ui/ui_services.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>

extern char** environ;

namespace qel::host::idelink {
namespace {

void tell(const std::string& text) {
    ui::uiServices().messageBox(text, vqbApp().ApplicationName(), ui::Buttons::Ok, ui::Icon::Warning);
}

// Sends and connects on `fd` give up at `deadline`; false once it has passed.
bool withinDeadline(int fd, std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    // SO_SNDTIMEO takes a zero time as no limit at all, so a spent deadline has to be caught
    // before it is set.
    if (left.count() <= 0) return false;
    const timeval limit{time_t(left.count() / 1000000), suseconds_t(left.count() % 1000000)};
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

// Text that does not begin with a number, or a number beyond 32 bits, gives 0; "12ab" gives 12.
std::int32_t channelNumber(const std::string& text) {
    std::int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

int IdeLink::ParseCommandLine(const char* commandLine) {
    for (const std::string& word : splitWords(commandLine ? commandLine : "")) {
        const std::string name(optionName(word));
        if (name.empty()) continue;
        const auto equals = word.find('=');
        // Only the first '=' splits, so "-op=a=b" stores "a=b"; an option without one stores an
        // empty value.
        const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        if (settings::equalsIgnoringCase(name, "ed")) {
            editor_ = value;
            mode_ = LinkMode::Editor;
        } else if (settings::equalsIgnoringCase(name, "op")) {
            arguments_ = value;
        } else if (settings::equalsIgnoringCase(name, "zim")) {
            window_ = value;
            // Record mode holds whichever side of -zdi this option stands on, but a -zim after -ed
            // switches to the text request.
            if (mode_ != LinkMode::Record) mode_ = LinkMode::TextRequest;
        } else if (settings::equalsIgnoringCase(name, "zdi")) {
            channel_ = value;
            mode_ = LinkMode::Record;
        }
    }
    return 1;
}

void IdeLink::NotifyStart() {
    if (mode_ != LinkMode::Record || window_.empty() || channel_.empty()) return;
    send(kStartRecord, record(channelNumber(channel_), 0, 0, ""));
}

int IdeLink::OpenFile(const char* file, std::uint32_t line, std::uint32_t column) {
    const std::string name = file ? file : "";
    switch (mode_) {
    case LinkMode::TextRequest:
        // A text request needs a file name; the record below goes out even with an empty one.
        return !window_.empty() && !name.empty() && send(kTextRequest, textRequest(name, line)) ? 1 : 0;
    case LinkMode::Record:
        return !window_.empty() && !channel_.empty() &&
                       send(kOpenRecord, record(channelNumber(channel_), line, column, name))
                   ? 1
                   : 0;
    case LinkMode::Editor:
        return !editor_.empty() && !arguments_.empty() && startEditor(name.c_str(), line, column) ? 1 : 0;
    case LinkMode::None: break;
    }
    return 0;
}

bool IdeLink::PartnerExists() const {
    switch (mode_) {
    case LinkMode::TextRequest:
    case LinkMode::Record: {
        std::error_code error;
        // The error_code overload answers false for an unreadable path instead of throwing.
        // Nothing connects here, so a socket file that nobody listens on still counts.
        return !window_.empty() && std::filesystem::is_socket(window_, error);
    }
    case LinkMode::Editor: return !editor_.empty();
    case LinkMode::None: break;
    }
    return false;
}

bool IdeLink::send(std::uint32_t kind, const std::string& data) const {
    // Nothing is shown when the partner is not there; the caller decides.
    return sendToPartner(window_, frame(kind, data));
}

bool IdeLink::startEditor(const char* file, std::uint32_t line, std::uint32_t column) {
    auto built = editorArguments(arguments_, file, line, column);
    if (const auto* error = std::get_if<TemplateError>(&built)) {
        tell(error->message);
        return false;
    }
    auto& words = std::get<std::vector<std::string>>(built);
    std::vector<char*> argv;
    std::string program = editor_;
    // argv holds bare pointers into program and words, so neither may change until posix_spawnp
    // has returned.
    argv.push_back(program.data());
    std::string shown = editor_;
    for (auto& word : words) {
        argv.push_back(word.data());
        shown += " " + word;
    }
    argv.push_back(nullptr);
    // Collecting at each start keeps ended editors from piling up as zombies.
    reapEditors();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        tell("Unable to run: '" + shown + "'");
        return false;
    }
    editors_.push_back(pid);
    return true;
}

void IdeLink::reapEditors() {
    // With WNOHANG a running child gives 0 and stays listed; an ended one gives its pid and goes,
    // as does a pid on which waitpid fails.
    std::erase_if(editors_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool sendToPartner(const std::filesystem::path& socket, const std::string& frameBytes) {
    std::string why;
    const auto address = automation::SocketAddress::of(socket, why);
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A partner that listens but never accepts (its queue full) or never
    // reads would hold the whole desktop up: the connect and every send give
    // up once the partner has had its time.
    const auto deadline = std::chrono::steady_clock::now() + kPartnerWait;
    // The time limit must be on the socket before connect, and the peer is checked before the
    // first byte of the frame leaves.
    bool sent = withinDeadline(fd, deadline) &&
                ::connect(fd, address->get(), address->size()) == 0 &&
                automation::peerAllowed(fd, ::getuid());
    for (std::size_t done = 0; sent && done < frameBytes.size();) {
        // send may take only part of the frame, so done moves on and the limit shrinks to the time
        // left; a slow reader cannot stretch the total. MSG_NOSIGNAL makes a closed peer an error
        // instead of a SIGPIPE.
        const ssize_t n = withinDeadline(fd, deadline)
                              ? ::send(fd, frameBytes.data() + done, frameBytes.size() - done, MSG_NOSIGNAL)
                              : -1;
        if (n <= 0) sent = false;
        else done += std::size_t(n);
    }
    ::close(fd);
    return sent;
}

IdeLink& ideLink() {
    static IdeLink link;
    return link;
}

}  // namespace qel::host::idelink

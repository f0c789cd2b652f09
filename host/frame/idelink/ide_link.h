// The link to the partner that edits the sources: a development environment
// that started the debugger (it names its socket with -zim and, for the
// record format, a channel with -zdi), or any editor (-ed, its argument
// template -op). The source window's open-with command calls OpenFile.
//
// Mode, decided by the order of the options: the later of -ed and -zdi wins;
// -zim alone gives the text request. Requests go to the partner's Unix
// socket, which must belong to our own user; the editor is started as a
// program with an argument vector, never through a shell.
#pragma once

#include "platform/portable_types.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::idelink {

enum class LinkMode : std::int32_t { None = 0, TextRequest = 1, Record = 2, Editor = 3 };

class QEL_EXPORT IdeLink {
public:
    // Reads -ed, -op, -zim and -zdi (with "-" or "/", names in any case) from
    // the program's whole command line; other words belong to the start-up.
    int ParseCommandLine(const char* commandLine);
    // In record mode, tells the environment that the debugger has started.
    void NotifyStart();
    // 1 when the request reached the partner (sent, or the editor
    // started), 0 when it did not. Only the editor's problems are shown
    // here; the caller reports the others.
    int OpenFile(const char* file, std::uint32_t line, std::uint32_t column);
    // The command line named a partner.
    bool IsActive() const { return mode_ != LinkMode::None; }
    // The partner can be asked now: the environment's socket is there, or
    // an editor is named.
    bool PartnerExists() const;

    LinkMode mode() const { return mode_; }
    const std::string& editor() const { return editor_; }
    const std::string& arguments() const { return arguments_; }
    const std::string& window() const { return window_; }
    const std::string& channel() const { return channel_; }

private:
    bool send(std::uint32_t kind, const std::string& data) const;
    bool startEditor(const char* file, std::uint32_t line, std::uint32_t column);
    // Collects editors that have ended; the link does not wait for them.
    void reapEditors();

    std::string editor_;     // the editor program
    std::string arguments_;  // the editor's argument template
    std::string window_;     // the environment's socket path
    std::string channel_;    // the environment's number, sent back in records
    LinkMode mode_ = LinkMode::None;
    std::vector<pid_t> editors_;  // started and not yet collected
};

QEL_EXPORT IdeLink& ideLink();

// How long a request may wait for the partner to take it.
inline constexpr std::chrono::milliseconds kPartnerWait{2000};

// Connects to the partner's socket and sends one frame; false when nobody
// answers there, the socket belongs to another user, or the partner did not
// take the frame within kPartnerWait.
QEL_EXPORT bool sendToPartner(const std::filesystem::path& socket, const std::string& frame);

}  // namespace qel::host::idelink

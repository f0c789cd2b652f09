// What the session's command line asks for: the printed log session, a
// script or typed commands, the settings to start from and the link to the
// target.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace qel::session {

// Help: the usage is all that is asked for.
enum class SessionMode { Log, Script, Interactive, Help };

// Where the command language finds its target: a simulated target the
// session starts, or the link the settings name.
enum class LinkChoice { Simulator, Settings };

struct SessionOptions {
    SessionMode mode = SessionMode::Log;
    std::string script;
    // A failed command in the script makes the exit status 3.
    bool strict = false;
    // The settings file to start from; empty: the per-user one, if any.
    std::string settings;
    LinkChoice link = LinkChoice::Simulator;
};

// The arguments after the program's name. Nothing, with `error` set, for a
// command line the session does not take. --settings or --link without
// --script runs typed commands; --help asks for the usage and nothing else.
std::optional<SessionOptions> parseSessionOptions(std::span<const char* const> arguments,
                                                  std::string& error);

// Why the script file cannot be run, checked before the target is started:
// empty when it is a regular file the session may read. A pipe, a device
// or a folder is refused; reading one would wait or fail only once the
// simulated target runs.
std::string scriptFileProblem(const std::string& script);

extern const char* const kSessionUsage;

}  // namespace qel::session

/*
 * Builds names that keep users and scopes apart: a prefix from the effective user id and the
 * optional scope variable, then the caller's text in escaped form.
 */
#include "platform/ipc/ipc_name.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace qel::ipc {
namespace {

constexpr std::string_view kindTag(IpcKind kind) {
    switch (kind) {
    case IpcKind::Semaphore: return "sem";
    case IpcKind::Section: return "shm";
    case IpcKind::Event: return "evt";
    }
    return "obj";
}

// The dot and the percent sign are not kept, so separators stay distinguishable from text and
// different texts never escape to the same name.
bool keptAsIs(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
}

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : text) {
        if (keptAsIs(c)) {
            out += c;
        } else {
            // A plain char may be negative, which would index outside hex; as an unsigned byte, a
            // dot (0x2E) becomes "%2E".
            auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
}

}  // namespace

std::string ipcScopePrefix() {
    std::string name = "qelvar." + std::to_string(static_cast<unsigned long>(geteuid()));
    // An empty scope counts as unset: user 1000 gets "qelvar.1000", and with scope "t1"
    // "qelvar.1000.t1".
    if (const char* scope = std::getenv(kScopeVariable); scope && *scope) {
        name += '.';
        appendEscaped(name, scope);
    }
    return name;
}

std::string escapedIpcText(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

std::optional<std::string> posixIpcName(IpcKind kind, std::string_view systemName) {
    if (systemName.empty()) return std::nullopt;
    std::string name = "/" + ipcScopePrefix();
    name += '.';
    name += kindTag(kind);
    name += '.';
    // An escaped byte takes three characters, so even a moderately long system name can exceed the
    // limit checked next.
    appendEscaped(name, systemName);
    // The name without its leading slash becomes a file name.
    if (name.size() - 1 > NAME_MAX) return std::nullopt;
    return name;
}

}  // namespace qel::ipc

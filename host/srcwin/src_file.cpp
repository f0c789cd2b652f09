#include "host/srcwin/src_file.h"

#include "platform/system/regular_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

CSrcFile::CSrcFile() = default;

CSrcFile::CSrcFile(const qel::host::CoreFunctions& core) : core_(&core) {}

const qel::host::CoreFunctions& CSrcFile::core() const {
    return core_ ? *core_ : qel::host::coreFunctions();
}

void CSrcFile::setError(std::int32_t number, const std::string& text, std::int32_t value) const {
    const auto& core = this->core();
    if (!core.ERR_SetErrID) return;
    core.ERR_SetErrID(static_cast<std::uint32_t>(number));
    if (core.ERR_SetErrstr) core.ERR_SetErrstr(0, text.c_str());
    if (value != 0 && core.ERR_SetErrdata) core.ERR_SetErrdata(1, static_cast<std::uint32_t>(value));
}

std::int32_t CSrcFile::ReadFile(std::string name) {
    FreeFile();
    const char* full = nullptr;
    const auto& core = this->core();
    // Only a regular file is a source: a folder is none, and a FIFO or a
    // device would hold the window up or never end.
    qel::system::UniqueFd fd;
    std::string reason;
    if (core.SRCINFO_GetSrcFileFullPath && core.SRCINFO_GetSrcFileFullPath(name.c_str(), &full) && full)
        fd = qel::system::openRegularFile(full, reason);
    if (!fd) {
        const auto slash = name.find_last_of("/\\");
        setError(401, slash == std::string::npos ? name : name.substr(slash + 1), 0);
        // A name the program's information does not find is not there.
        failure_ = reason.empty() ? std::strerror(ENOENT) : reason;
        return 0;
    }
    path_ = full;

    // Lines end in a line feed (a carriage return before it is part of the
    // line end, as text mode reads it); the part of a line past its first
    // kMaxLineLength characters is dropped; one line more than allowed is
    // read so that an over-long file is told apart.
    std::string line;
    bool inLine = false;
    auto finish = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        line.clear();
        inLine = false;
    };
    auto tooMany = [&] { return static_cast<std::int32_t>(lines_.size()) > kMaxLines; };
    char chunk[64 * 1024];
    while (!tooMany()) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got && !tooMany(); ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                finish();
                continue;
            }
            inLine = true;
            // One more than the limit keeps a carriage return of a full line.
            if (line.size() <= kMaxLineLength) line.push_back(c);
        }
    }
    if (inLine && static_cast<std::int32_t>(lines_.size()) <= kMaxLines) finish();
    for (auto& l : lines_)
        if (l.size() > kMaxLineLength) l.resize(kMaxLineLength);
    lines_.shrink_to_fit();
    name_ = name;

    if (static_cast<std::int32_t>(lines_.size()) > kMaxLines) {
        setError(403, name, kMaxLines);
        FreeFile();
        failure_ = "more than " + std::to_string(kMaxLines) + " lines";
        return 0;
    }
    std::error_code ec;
    time_ = std::filesystem::last_write_time(path_, ec);
    return 1;
}

void CSrcFile::FreeFile() {
    name_.clear();
    path_.clear();
    lines_.clear();
    time_ = {};
    failure_.clear();
}

std::string CSrcFile::GetLine(std::int32_t line) const {
    std::string out;
    if (line < 1 || line > GetFileMaxLine()) return out;
    for (char c : lines_[static_cast<std::size_t>(line - 1)]) {
        if (out.size() >= kMaxLineLength) break;
        if (c == '\t') out.append(static_cast<std::size_t>(tabStop_) - out.size() % tabStop_, ' ');
        else out.push_back(c);
    }
    return out;
}

std::string CSrcFile::GetLine_forEdit(std::int32_t line) const {
    if (line < 1 || line > GetFileMaxLine()) return {};
    return lines_[static_cast<std::size_t>(line - 1)];
}

/*
 * Gives a macro program stdio files through a small table of numbered slots held by its machine.
 * Opening checks the mode, opens the path beneath the program's roots and puts the stream in the
 * lowest free slot; the other services find the stream again by that number. Slots count from 1,
 * so 0 can report a failed open. Text and numbers pass through the service call's arguments, and
 * output arguments are written only on success.
 */
#include "addins/macro/services/file_services.h"

#include "addins/macro/services/service_families.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace qel::macro {
namespace {

constexpr std::int32_t kMaxLineBuffer = 65536;
constexpr std::int32_t kLineSpare = 10;

}  // namespace

// Built anew for each open, so a file picked or a setting changed while the program runs counts
// from the next open.
FileRootSet programFileRoots(MacroMachine& machine) {
    FileRootSet roots;
    if (!machine.ModulePath().empty())
        roots.folders.push_back(std::filesystem::path(machine.ModulePath()).parent_path().string());
    if (const EngineSettings* settings = machine.ports().settings) {
        if (!settings->startFolder.empty()) roots.folders.push_back(settings->startFolder);
        roots.folders.insert(roots.folders.end(), settings->fileRoots.begin(), settings->fileRoots.end());
    }
    roots.files = machine.pickedFiles();
    return roots;
}

std::FILE* slotFile(MacroMachine& machine, std::uint32_t slot) {
    // The number is unsigned, so a negative one from the program is too large and gives null as
    // well.
    if (slot < 1 || slot > kFileSlots) return nullptr;
    return machine.files()[slot - 1].get();
}

std::uint32_t SvcOpenFile(ServiceCall& call) {
    auto& files = call.machine().files();
    const auto free = std::find_if(files.begin(), files.end(), [](const FileStream& f) { return !f; });
    // Checked before the open, since a mode of "w" would otherwise empty the file even with no
    // slot to hold it.
    if (free == files.end()) return 0;
    const std::string name = call.text(0);
    std::string mode = call.text(1);
    const auto flags = streamModeFlags(mode);
    if (!flags) return 0;
    const auto fd = openBeneath(name, *flags, programFileRoots(call.machine()));
    if (!fd) return 0;
    // The "t" has passed the mode check and is not needed by the stream.
    mode.erase(std::remove(mode.begin(), mode.end(), 't'), mode.end());
    std::FILE* stream = ::fdopen(*fd, mode.c_str());
    // The stream takes over the descriptor only when fdopen succeeds; until then it must be closed
    // here.
    if (!stream) {
        ::close(*fd);
        return 0;
    }
    free->reset(stream);
    // With slots 1 and 2 in use the distance is 2, so the program gets slot 3.
    return static_cast<std::uint32_t>(free - files.begin() + 1);
}

std::uint32_t SvcCloseFile(ServiceCall& call) {
    const std::uint32_t slot = call.arg(0);
    if (!slotFile(call.machine(), slot)) return 0;
    call.machine().files()[slot - 1].reset();
    return 1;
}

std::uint32_t SvcSeekFile(ServiceCall& call) {
    const std::uint32_t slot = call.arg(0);
    // Read as signed so that a program can move backwards: 0xFFFFFFFC with origin 2 means four
    // bytes before the end.
    const auto offset = static_cast<std::int32_t>(call.arg(1));
    const std::uint32_t origin = call.arg(2);
    std::FILE* file = slotFile(call.machine(), slot);
    if (!file || origin > 2) return 0;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    return std::fseek(file, offset, whence) == 0 ? 1 : 0;
}

std::uint32_t SvcGetChar(ServiceCall& call) {
    std::FILE* file = slotFile(call.machine(), call.arg(0));
    if (!file) return 0xFFFFFFFF;
    const int c = std::fgetc(file);
    // A byte of 0xFF comes back as 255 and stays distinct from the end of the file, which shares
    // its value with an empty slot.
    return c == EOF ? 0xFFFFFFFF : std::uint32_t(c);
}

std::uint32_t SvcPutChar(ServiceCall& call) {
    const std::uint32_t c = call.arg(0);
    std::FILE* file = slotFile(call.machine(), call.arg(1));
    if (!file) return 0;
    if (std::fputc(static_cast<unsigned char>(c), file) == EOF) return 0;
    // Flushing reports a write error at once, and lets a stream opened for update be read directly
    // after the write, which stdio otherwise forbids.
    return std::fflush(file) == 0 ? 1 : 0;
}

// A line of at most size - 1 characters; sizes of 0 or less read nothing,
// and the buffer is never larger than 64 KiB.
std::uint32_t SvcGetLine(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    // A negative size passes through the minimum unchanged and is refused below.
    const auto size = std::min(static_cast<std::int32_t>(call.arg(1)), kMaxLineBuffer);
    std::FILE* file = slotFile(call.machine(), call.arg(2));
    if (!file || size <= 0) return 0;
    std::vector<char> line(std::size_t(size + kLineSpare), '\0');
    if (!std::fgets(line.data(), size, file)) return 0;
    const std::size_t length = std::char_traits<char>::length(line.data());
    // The line feed stays in the text if it fitted. With size 6, "hello world" gives "hello" and
    // the next call continues at the space. A null byte within the line ends the text there.
    call.putText(out, std::string_view(line.data(), length), length + 1);
    return 1;
}

std::uint32_t SvcPutString(ServiceCall& call) {
    const std::string text = call.text(0);
    std::FILE* file = slotFile(call.machine(), call.arg(1));
    if (!file) return 0;
    // No line feed is added; the program must supply its own.
    if (std::fputs(text.c_str(), file) == EOF) return 0;
    return std::fflush(file) == 0 ? 1 : 0;
}

std::uint32_t SvcCloseAllFiles(ServiceCall& call) {
    call.machine().closeFiles();
    return 1;
}

std::uint32_t SvcTellFile(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    std::FILE* file = slotFile(call.machine(), call.arg(1));
    if (!file) return 0;
    const long position = std::ftell(file);
    if (position < 0) return 0;
    call.putWord(out, static_cast<std::uint32_t>(position));
    return 1;
}

}  // namespace qel::macro

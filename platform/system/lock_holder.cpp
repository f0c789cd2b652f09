/*
 * Matches a file's device and inode against the lines of /proc/locks to find the process that
 * holds an flock(2) lock on it, then takes the command name and run state from /proc/<pid>/stat. A
 * path is first opened and then looked up by its descriptor, and holderNamed turns the result into
 * words. The answer is a snapshot, since the holder may let go or exit between the two reads, so
 * it suits a message and not a decision about the lock.
 */
#include "platform/system/lock_holder.h"

#include "platform/system/bounded_file_reader.h"
#include "platform/system/regular_file.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <sstream>
#include <string_view>
#include <vector>

namespace qel::system {
namespace {

// Far past the locks any machine holds at once; a list past it is not read.
constexpr std::uint64_t kMaxLockListBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxLine = 512;

// The whole text must be a number: for "12x" from_chars stops at the x, short of the end, and the
// field is refused, as is an empty one.
template <class Number>
bool parse(std::string_view text, Number& value, int base) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "08:01:1234567": the device's major and minor numbers (hexadecimal) and
// the inode.
bool sameFile(std::string_view field, const struct stat& file) {
    const auto first = field.find(':');
    // A missing first colon is passed on as npos, because npos + 1 would wrap to 0 and search from
    // the start again. "08:01:1234567" gives 2 and 5, so the minor number is the two characters
    // from 3.
    const auto second = first == std::string_view::npos ? first : field.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long inode = 0;
    return parse(field.substr(0, first), major, 16) && parse(field.substr(first + 1, second - first - 1), minor, 16) &&
           parse(field.substr(second + 1), inode, 10) && major == major(file.st_dev) && minor == minor(file.st_dev) &&
           inode == file.st_ino;
}

// The command name and the state from /proc/<pid>/stat: "1234 (name) T ...".
void fillIn(LockHolder& holder) {
    std::string failure;
    const auto stat = readBoundedFile("/proc/" + std::to_string(holder.pid) + "/stat", 4096, failure);
    if (!stat) return;
    const auto open = stat->find('(');
    // The last ")" ends the name, as a command name may hold parentheses itself: "1234 (a) b) T"
    // gives "a) b" and the state T.
    const auto close = stat->rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    holder.name = stat->substr(open + 1, close - open - 1);
    // The state letter stands after ") ", two places past the parenthesis; T is a stop by a
    // signal, t one by a tracer.
    if (close + 2 < stat->size()) holder.stopped = (*stat)[close + 2] == 'T' || (*stat)[close + 2] == 't';
}

}  // namespace

std::optional<LockHolder> flockHolderOf(int fd) {
    struct stat file {};
    if (::fstat(fd, &file) != 0) return std::nullopt;
    BoundedFileReader list("/proc/locks", kMaxLockListBytes);
    std::string line;
    while (list.readLine(line, kMaxLine)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:1234567 0 EOF"; a waiter's
        // line has "->" after the number.
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word && words.size() < 8;) words.push_back(word);
        // A waiter's "->" takes the place of the lock type in words[1], so this test drops waiters
        // along with locks of other types.
        if (words.size() < 6 || words[1] != "FLOCK") continue;
        pid_t pid = 0;
        if (!parse(words[4], pid, 10) || pid <= 0 || !sameFile(words[5], file)) continue;
        LockHolder holder{pid, {}, false};
        // If the process is gone by now, the holder keeps its pid with an empty name.
        fillIn(holder);
        // A shared lock can have several holders; the first one listed is given.
        return holder;
    }
    return std::nullopt;
}

std::optional<LockHolder> flockHolderOf(const std::filesystem::path& path) {
    const FileForReading file = openRegularFile(path);
    if (!file) return std::nullopt;
    return flockHolderOf(file.fd.get());
}

std::string describe(const LockHolder& holder) {
    std::string text = "process " + std::to_string(holder.pid);
    if (!holder.name.empty()) text += " (" + holder.name + ")";
    if (holder.stopped) text += ", stopped";
    return text;
}

std::string holderNamed(int fd) {
    const auto holder = flockHolderOf(fd);
    return holder ? describe(*holder) : std::string();
}

std::string holderNamed(const std::filesystem::path& path) {
    const auto holder = flockHolderOf(path);
    return holder ? describe(*holder) : std::string();
}

}  // namespace qel::system

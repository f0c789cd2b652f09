#include "platform/settings/settings_read_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace qel::settings {
namespace {

// The record the environment names now, opened once for each name it gives;
// -1 when none. Reads come from more than one thread.
class Record {
public:
    ~Record() { closeFile(); }
    void append(const std::string& line) {
        const char* named = std::getenv(kRecordSettingsReads);
        const std::lock_guard<std::mutex> hold(mutex_);
        if (!named || !*named) {
            closeFile();
            name_.clear();
            return;
        }
        if (name_ != named) {
            closeFile();
            name_ = named;
            fd_ = ::open(named, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        }
        // One write a line: the processes that share a record append whole lines.
        if (fd_ >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd_, line.data(), line.size());
        }
    }

private:
    void closeFile() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::mutex mutex_;
    std::string name_;
    int fd_ = -1;
};

// A field holds no tab or line end of its own.
void field(std::string& line, std::string_view text) {
    for (const char c : text) line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

}  // namespace

void recordSettingsRead(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        ReadAs as, std::string_view fallback) {
    // The common case, with nothing to record, costs one look at the
    // environment.
    const char* named = std::getenv(kRecordSettingsReads);
    if (!named || !*named) return;
    std::string line;
    field(line, file.string());
    line += '\t';
    field(line, section);
    line += '\t';
    field(line, key);
    line += as == ReadAs::Number ? "\tnumber\t" : "\ttext\t";
    field(line, fallback);
    line += '\n';
    static Record record;
    record.append(line);
}

std::vector<RecordedRead> parseRecordedReads(std::string_view record) {
    std::vector<RecordedRead> reads;
    while (!record.empty()) {
        const std::size_t end = std::min(record.find('\n'), record.size());
        std::string_view line = record.substr(0, end);
        record.remove_prefix(std::min(end + 1, record.size()));
        std::vector<std::string_view> fields;
        for (std::size_t tab; fields.size() < 4 && (tab = line.find('\t')) != std::string_view::npos;) {
            fields.push_back(line.substr(0, tab));
            line.remove_prefix(tab + 1);
        }
        fields.push_back(line);
        if (fields.size() != 5 || fields[1].empty() || fields[2].empty()) continue;
        if (fields[3] != "number" && fields[3] != "text") continue;
        reads.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                         fields[3] == "number" ? ReadAs::Number : ReadAs::Text, std::string(fields[4])});
    }
    return reads;
}

}  // namespace qel::settings

#pragma once
// One complete request as the frame parser hands it to the command dispatcher.

#include <cstdint>
#include <string>
#include <vector>

namespace qel::sim {

struct DownloadRecord {
    uint32_t address = 0;
    std::vector<uint8_t> data;
};

enum class DownloadStatus {
    Ok,
    BadChecksum,  // a record's checksum did not match: nothing is stored
    Malformed,    // digits where none belong, a missing end mark
    TooLarge,     // more data than the address space holds: nothing is stored
};

struct MonitorRequest {
    enum class Kind {
        Command,    // "(" text ")": code and arguments in `text`
        Download,   // binary download frame of "0B" or "04": code in `text`
        Oversized,  // a text frame longer than a command can be; refused
        Sync,       // a bare "!" of the host: whatever frame was under way is
                    // dropped, and the host, bringing the link back in step,
                    // is answered "!"
    };
    Kind kind = Kind::Command;
    std::string text;
    std::vector<DownloadRecord> records;
    DownloadStatus status = DownloadStatus::Ok;
};

}  // namespace qel::sim

// The link to the target's monitor: opening it by port kind, the firmware
// check and download, bringing the target into a known state, and the
// connection's description text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel::core::control {

class TargetControl;

// What the firmware file says about itself: its version and kind number.
struct FirmwareIdentity {
    std::uint32_t version = 0;
    std::uint32_t kind = 0;
};

class Connection {
public:
    explicit Connection(TargetControl& target) : t_(target) {}

    int setEnv(std::string firmwareBase, std::int32_t timeOut, std::int32_t downloadFlag);
    int init(std::int32_t portKind, char* first, char* second);
    int comOpen(std::int32_t portKind, char* first, std::int32_t speed);
    int comClose();
    int disconnect();
    int clearOnExit();
    int initInter();
    // Null when no link is open or its kind has no text.
    const char* commType();
    const char* firmwareVersionLine();
    std::int32_t portKind() const { return portKind_; }

    bool checkFirmware();
    std::string firmwareFileName();
    std::string firmwarePath();

private:
    bool open(std::int32_t transportKind, char* text, std::int32_t number);
    bool downloadMonitorFirmware();
    bool downloadAndReread();
    bool initSerial(char* first, char* second);
    bool initParallelLike(std::int32_t transportKind, char* first, char* second, bool modeSetting);
    void setLinkTimeOut();
    // Ends a connection whose firmware check could not talk to the monitor:
    // closes the link this layer opened, keeps the error; always false.
    bool dropLink();

    TargetControl& t_;
    std::string firmwareBase_;
    std::int32_t timeOut_ = 30;
    std::int32_t downloadFlag_ = 0;
    std::int32_t portKind_ = 0;
    // A link this layer opened and has not closed. Only such a link is
    // closed when the work ends: at process exit the transport library may
    // already be gone when nothing was ever opened through it.
    bool opened_ = false;
    std::string commText_;
    std::string versionLine_;
};

// Reads the firmware file's version from its first data record.
std::optional<FirmwareIdentity> readFirmwareIdentity(const std::string& path);

}  // namespace qel::core::control

// A person's desktop (offscreen) over qelvarsim, started as its own process:
// its load and upload show the real progress box, which lets events
// through between their pieces, and automation clients talk to it over the
// real socket. The example program, and a 5 MiB one whose download takes
// a while, built by the system's compiler.
#pragma once

#include "tests/host/automation/automation_process_fixture.h"

#include <QJsonArray>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qel::host::automation::test {

// Where the big program's block lies on the target, and its size.
inline constexpr std::uint32_t kBlockAddress = 0x100000;
inline constexpr std::size_t kBlockSize = std::size_t(5) << 20;

inline int ret(const QJsonObject& reply) { return reply.value("out").toObject().value("ret").toInt(-1); }
inline bool answered(const QJsonObject& reply) { return !reply.isEmpty(); }

class PersonDesktopTest : public ProcessTest {
protected:
    void SetUp() override;

    // The example program with a block of 5 MiB of bytes that are no
    // pattern at kBlockAddress. Empty when the tools cannot build it.
    std::filesystem::path bigProgram();
    // The target's bytes of the block as `client` reads them, in pieces.
    std::string blockOnTarget(SocketClient& client);
    // `count` bytes of the block as the file holds them, from `offset`.
    QJsonArray blockBytes(std::size_t offset, int count) const;
    // The program's symbols and lines are there: `counter` has an address,
    // and line 26 of its source has one.
    static void expectTheProgramKnown(SocketClient& client);

    // Set before SetUp: the desktop starts for automation (-Automation), its
    // boxes written out and told to the advised clients.
    bool forAutomation_ = false;
    // Set before SetUp: the link's time-out (`[OTHER]` `TIMEOUT`) in
    // seconds; 0 leaves the settings' own.
    int linkTimeOut_ = 0;
    pid_t desktop_ = -1;
    std::filesystem::path init_;
    std::filesystem::path program_;
    std::string block_;
    std::optional<qel::test::SimProcess> sim_;
};

}  // namespace qel::host::automation::test

// The command fixture connected to a qelvarsim process over TCP through the
// real transport library, with the symbol tables initialised so that lines
// assembled at test time define labels.
#pragma once

#include "command_fixture.h"
#include "platform/window/window_registry.h"
#include "tests/support/sim_process.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

class SimCommandTest : public CommandTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Extra qelvarsim options, read by SetUp.
    virtual std::vector<std::string> simOptions() const { return {"--tcp", "0"}; }

    void poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> peek(std::uint32_t address, std::uint32_t count);
    // ASM_MakeAsm of each line from `address` on; the address after them.
    std::uint32_t assemble(std::uint32_t address, const std::vector<std::string>& lines);
    // Waits, bounded, until the target reports itself stopped.
    bool waitStopped();
    // The next command's stop check reports a stop once `lines` lines have
    // been printed.
    void stopAfterLines(int lines);

    std::optional<SimProcess> sim_;

private:
    std::optional<win::WindowRegistration> window_;
    int stopAt_ = -1;
};

}  // namespace qel::test

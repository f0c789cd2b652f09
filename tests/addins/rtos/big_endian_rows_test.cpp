// Rows of a big-endian target, which qelvarsim is not: a memory-backed
// target that answers most significant byte first, with a kernel of two
// tasks whose tables are laid out by hand.
#include "addins/rtos/kernel/kernel_view_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace qel::rtos::test {
namespace {

// Stands in for the target with a name map and a flat byte array. Reads are bounds-checked against
// the array, writes are refused, and both error calls leave an entry in shown, so an empty shown
// proves that no error was reported.
class BigEndianMemory final : public KernelTarget {
public:
    // Holds table addresses and plain configuration values alike; nothing in the map tells them
    // apart.
    std::map<std::string, std::uint32_t> symbols;
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x1000, 0);
    std::uint32_t next = 0x10;

    // Places a table's bytes and names it.
    void table(const char* name, std::vector<std::uint8_t> bytes) {
        symbols[name] = next;
        // The copy has no bounds check, so the tables together must stay inside memory and below
        // the message bytes at 0xF00.
        std::memcpy(memory.data() + next, bytes.data(), bytes.size());
        // Rounds to a multiple of 4 and leaves at least 5 zero bytes between tables: 1 byte at
        // 0x10 moves next to 0x18, and 6 bytes at 0x28 move it to 0x34.
        next += static_cast<std::uint32_t>(bytes.size() + 8) & ~3u;
    }

    std::optional<std::uint32_t> symbol(const char* name) override {
        const auto found = symbols.find(name);
        if (found == symbols.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> currentObject() override { return std::nullopt; }
    bool setObjectScope(const char*) override { return false; }
    std::optional<std::uint32_t> programCounter() override { return 0x800; }
    bool read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) override {
        // Subtracting instead of adding avoids 32-bit wrap-around: address 0xFFFFFFFC with count 8
        // would add up to 4 and seem to fit. The first test keeps the subtraction from going below
        // zero.
        if (address > memory.size() || count > memory.size() - address) return false;
        std::memcpy(buffer, memory.data() + address, count);
        return true;
    }
    bool readValue(std::uint32_t address, std::uint32_t size, std::uint32_t& value) override {
        std::uint8_t bytes[4] = {};
        // The size test must come first, since read would otherwise write past the four bytes. On
        // failure value is left untouched.
        if (size > 4 || !read(address, size, bytes)) return false;
        value = 0;
        // The lowest address ends up highest: bytes 00 01 23 45 give 0, 1, 0x123, then 0x12345.
        for (std::uint32_t i = 0; i < size; ++i) value = (value << 8) | bytes[i];
        return true;
    }
    bool writeValue(std::uint32_t, std::uint32_t, std::uint32_t) override { return false; }
    bool bigEndian() override { return true; }
    std::uint32_t topAddress() override { return 0xFFFFFF; }
    std::optional<std::uint32_t> evaluate(const std::string&, int) override { return std::nullopt; }
    std::optional<std::string> labelAt(std::uint32_t value) override {
        if (value == 0x012345) return std::string("main_task");
        return std::nullopt;
    }
    void showError(int number) override { shown.push_back(number); }
    // Pushes 0 because this call brings no number of its own.
    void showCurrentError() override { shown.push_back(0); }
    std::vector<int> shown;
};

// Most multi-byte fields hold unequal bytes, so a swapped read would show up in the expected
// texts.
TEST(BigEndianKernel, MultiByteEntriesAreReadMostSignificantFirst) {
    BigEndianMemory m;
    for (const auto& [name, value] :
         std::map<std::string, std::uint32_t>{{"kn_version", 0x1200}, {"__NUM_TSK", 2}, {"__NUM_PRI", 1},
                                              {"__NUM_FLG", 0}, {"__NUM_SEM", 0}, {"__NUM_MBX", 1},
                                              {"__NUM_CYH", 0}, {"__NUM_ALH", 1}, {"__NUM_MPL", 1},
                                              {"USE_SYSTEM_TIME", 1}, {"USE_TIMER", 0}, {"__KN_TIMEOUT", 0},
                                              {"FAR_MSG_MODEL", 1}, {"__KN_HEAPSIZE", 0}, {"__SYS_INITIAL", 0},
                                              {"__END_INIT", 0}}) {
        // These entries are values, not addresses, so they bypass table() and take no memory.
        m.symbols[name] = value;
    }
    m.table("__DBG_MODE", {0x80});
    m.table("__RUNtsk", {1});
    m.table("__AHCB_stat", {1});
    m.table("__Sys_time", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    m.table("__TCB_pri", {1, 1});
    m.table("__TCB_stat", {0, 0});
    // Two bytes per task: task 1 gets 0102H, which a little-endian read would show as 0201H.
    m.table("__TCB_wup", {0x01, 0x02, 0, 0});
    m.table("__TCB_tmr_flg", {0, 0, 0, 0});
    m.table("__TCB_opt", {0, 0});
    m.table("__D_TCB_ENT", {0, 0x01, 0x23, 0x45, 0, 0, 0, 0});
    m.table("__RdyQ", {1});
    m.table("__TCB_for", {2, 1});
    m.table("__TmrQ", {0});
    m.table("__D_TCB_CTX", {0, 0, 0, 0});
    m.table("__TCB_sp", {0, 0, 0, 0, 0, 0, 0, 0});
    // The base 0x0F00 must match where the message bytes are stored below. With four-byte far
    // messages, size 8 and count 4 appear in the row as 0002H and 0001H.
    m.table("__D_MCB_BASE", {0, 0, 0x0F, 0x00});
    m.table("__D_MCB_SIZ", {0, 8});
    m.table("__MCB_cnt", {0, 4});
    m.table("__MCB_read", {0, 0});
    m.table("__MCB_write", {0, 4});
    m.table("__MCB_mbxQ", {0});
    m.table("__D_AHCB_ID_TABLE", {1});
    m.table("__D_AHCB_TIM_U", {0x00, 0x01});
    m.table("__D_AHCB_TIM_M", {0x00, 0x02});
    m.table("__D_AHCB_TIM_L", {0x00, 0x03});
    m.table("__D_AHCB_ENT", {0, 0x01, 0x23, 0x45});
    m.table("__D_PCB_SIZE", {0x01, 0x00});
    // 0x1F has five bits set, hence 5 blocks; the 0x05 in __PCB_map has two, shown as 2 and 00101
    // after eleven dashes for the unused bits of 16.
    m.table("__D_PCB_MAP", {0x1F, 0x00});
    m.table("__PCB_map", {0x05, 0x00});
    m.table("__D_PCB_ADR", {0, 0x03, 0x40, 0x00});
    // The flag, semaphore and cyclic handler counts are 0, so one zero byte is enough to give each
    // of these names an address.
    for (const char* unused : {"__FCB_flgQ", "__FCB_flg", "__SCB_semQ", "__SCB_cnt", "__D_SCB_CNT", "__D_CHCB_CNT",
                               "__CHCB_stat", "__CHCB_cnt", "__D_CHCB_ENT"}) {
        m.table(unused, {0});
    }
    m.memory[0xF00] = 0x11;  // one far message 11223344H
    m.memory[0xF01] = 0x22;
    m.memory[0xF02] = 0x33;
    m.memory[0xF03] = 0x44;
    // Only a distinct non-null address is needed; no CVqbDoc lives there, so nothing on this path
    // may dereference it.
    static char document = 0;
    KernelViewModel model(m);
    model.Initialize(reinterpret_cast<CVqbDoc*>(&document), true);
    ASSERT_EQ(model.Info().IsValid(), 1) << (m.shown.empty() ? 0 : m.shown[0]);
    model.SetMode(kModeTask);
    EXPECT_EQ(*model.RowTexts(0), (std::vector<std::string>{"  1", "012345H", "(main_task)", "  1", "RUN", "0102H",
                                                           "-----", "-----", "-------"}));
    model.SetMode(kModeMailbox);
    EXPECT_EQ(*model.RowTexts(0), (std::vector<std::string>{"  1", "0001H", "0002H", "Msg  11223344H"}));
    model.SetMode(kModeAlarmHandler);
    EXPECT_EQ(*model.RowTexts(0),
              (std::vector<std::string>{"  1", "012345H", "(main_task)", "0001H : 0002H : 0003H"}));
    // Pool maps are two bytes in memory order whatever the byte order.
    model.SetMode(kModeMemoryPool);
    EXPECT_EQ(*model.RowTexts(0), (std::vector<std::string>{"[F]  1", "034000H", "     256", "            5",
                                                           "  2 (-----------00101)"}));
    EXPECT_EQ(model.Status().remainHandler, "1 ( Now System Clock Count = 1234H:5678H:9ABCH )");
    EXPECT_TRUE(m.shown.empty());
}

}  // namespace
}  // namespace qel::rtos::test

// The kernel services the kn SYS form can call: name, function code, the
// argument count (kn, SYS and the name included) and how the parameters
// fill the request block.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel::targetgui {

enum class ServiceShape {
    TaskStart,     // task id -> word 4, start code (hexadecimal) -> word 2
    TaskPriority,  // task id -> word 4, priority -> word 2
    Priority,      // priority -> word 2
    Task,          // task id -> word 4
    FlagPattern,   // flag id -> word 4, pattern (hexadecimal) -> word 2
    Semaphore,     // semaphore id -> word 4
    SendMessage,   // mailbox id -> word 4, message (hexadecimal) -> words 1, 2 or 3
    Mailbox,       // mailbox id -> word 4
    TimeAddress,   // 16-bit address (hexadecimal) -> word 4
    Cyclic,        // handler id -> word 4, TCY_ON or TCY_OFF -> word 2
    Pool,          // pool id -> word 4
    ReleaseBlock,  // pool id -> word 4, block address (hexadecimal) -> words 1 and 3
};

struct KernelService {
    std::string_view name;
    std::uint16_t code;
    int argumentCount;
    ServiceShape shape;
};

inline constexpr std::array<KernelService, 19> kKernelServices{{
    {"ISTA_TSK", 36, 5, ServiceShape::TaskStart},
    {"ICHG_PRI", 38, 5, ServiceShape::TaskPriority},
    {"IROT_RDQ", 40, 4, ServiceShape::Priority},
    {"IREL_WAI", 42, 4, ServiceShape::Task},
    {"ISUS_TSK", 46, 4, ServiceShape::Task},
    {"IRSM_TSK", 48, 4, ServiceShape::Task},
    {"IWUP_TSK", 50, 4, ServiceShape::Task},
    {"CAN_WUP", 52, 4, ServiceShape::Task},
    {"ISET_FLG", 54, 5, ServiceShape::FlagPattern},
    {"CLR_FLG", 56, 5, ServiceShape::FlagPattern},
    {"ISIG_SEM", 60, 4, ServiceShape::Semaphore},
    {"PREQ_SEM", 62, 4, ServiceShape::Semaphore},
    {"ISND_MSG", 64, 5, ServiceShape::SendMessage},
    {"PRCV_MSG", 66, 4, ServiceShape::Mailbox},
    {"SET_TIM", 68, 4, ServiceShape::TimeAddress},
    {"GET_TIM", 70, 4, ServiceShape::TimeAddress},
    {"ACT_CYC", 72, 5, ServiceShape::Cyclic},
    {"PGET_BLF", 76, 4, ServiceShape::Pool},
    {"REL_BLF", 78, 5, ServiceShape::ReleaseBlock},
}};

inline constexpr std::uint16_t kCancelWakeup = 52;
inline constexpr std::uint16_t kReceiveMessage = 66;
inline constexpr std::uint16_t kGetBlock = 76;

}  // namespace qel::targetgui

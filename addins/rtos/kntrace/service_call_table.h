// The fixed knowledge that turns a traced service call into words: the 65
// service calls (function code, name, entry vector, category, parameter
// slots), the six error-code names, the category labels, and the look-up of
// a traced call's row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qel::rtos {

inline constexpr const char* kDecimalFormat = "D'%d";
inline constexpr const char* kHexFormat = "H'%x";

// A named register of a call; a slot whose name is null is not used.
struct ParameterSlot {
    const char* name = nullptr;
    const char* format = nullptr;
    constexpr bool used() const { return name != nullptr; }
};

struct ServiceCallRecord {
    std::uint32_t functionCode = 0;
    const char* name = nullptr;
    std::uint32_t vector = 0;
    std::uint32_t category = 0;
    std::array<ParameterSlot, 4> inputs{};  // R1, R2, R3, A0 at the call
    ParameterSlot returned{};               // R0 at the return ("ercd=")
    std::array<ParameterSlot, 3> outputs{};  // R1, R2, R3 at the return
};

inline constexpr std::size_t kServiceCallCount = 65;
std::span<const ServiceCallRecord, kServiceCallCount> serviceCallTable();

struct ErrorCodeName {
    std::uint32_t code;  // the 16-bit value R0 carries
    const char* name;
};
std::span<const ErrorCodeName, 6> errorCodeNames();

// The first name of the error code, or none.
const char* errorCodeName(std::uint32_t code);
// The code of an error name, or none.
std::optional<std::uint32_t> errorCodeByName(std::string_view name);

// Labels of the categories 0-8, then "Unknown" for a call not found.
inline constexpr std::size_t kServiceCallCategories = 9;
std::span<const char* const, kServiceCallCategories + 1> serviceCallCategoryLabels();

// The names the pick-up and search dialogs offer: every name once, in
// table order (63 names).
std::vector<const char*> serviceCallNames();

// What the look-up needs of a traced call.
struct TracedCall {
    std::uint32_t vector = 0;         // the software interrupt it entered by
    std::uint32_t capturedCount = 0;  // register values captured, R0 first
    std::uint32_t r0 = 0;             // R0 at the call, when captured
};

// The kernel versions from which vectors 56 and 57 count as 62 and 63.
inline constexpr std::uint32_t kSplitVectorVersion = 0x1201;
inline constexpr std::uint32_t kUnreadableVersion = 0xFFFFFFFF;

// The row of a traced call for a kernel version, or none.
const ServiceCallRecord* findServiceCall(const TracedCall& call, std::uint32_t kernelVersion);

// With the loaded program's "kn_version" (unreadable counts as
// 0xFFFFFFFF): 1 with the row copied into `record`, 0 when none matches
// (`record` untouched).
int FindServiceCall(const TracedCall& call, ServiceCallRecord& record);

// The loaded program's kernel version as the look-up reads it.
std::uint32_t loadedKernelVersion();

}  // namespace qel::rtos

// What the fuzzing engine runs once before the first input, and around each
// input: the engine's call of the target is routed here by the linker
// (--wrap), so the run's heartbeat counts every input however the target
// is written.
#include <cstddef>
#include <cstdint>

#include "fuzz/input_heartbeat.h"
#include "fuzz/own_temporary_folder.h"

extern "C" int __real_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qel::fuzz::runInOwnTemporaryFolder();
    return 0;
}

extern "C" int __wrap_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& heartbeat = qel::fuzz::InputHeartbeat::instance();
    heartbeat.begin();
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    heartbeat.end();
    return result;
}

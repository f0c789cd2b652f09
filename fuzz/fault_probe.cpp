// A fuzz target that ends on a fault at its first input, once its input file
// is made: a run that ends so must leave no temporary file behind. The
// fault is the signal $QELVAR_FAULT_SIGNAL names: ABRT (std::abort, as a
// target's failed check ends), SEGV or KILL.
#include "fuzz/fuzz_input_file.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::fuzz::writeInputFile(data, size);
    // The fault is the point, not a core of it.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    const char* named = std::getenv("QELVAR_FAULT_SIGNAL");
    const std::string_view fault = named ? named : "ABRT";
    if (fault == "SEGV") std::raise(SIGSEGV);
    if (fault == "KILL") std::raise(SIGKILL);
    std::abort();
}

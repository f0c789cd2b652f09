// What the fuzzing engine runs once before the first input.
#include "fuzz/own_temporary_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qel::fuzz::runInOwnTemporaryFolder();
    return 0;
}

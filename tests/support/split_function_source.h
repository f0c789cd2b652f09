// A C file whose function gcc makes two pieces of at -O2: the part split
// off for the callers that need more than its first test, and the rest,
// each with code of its own under the function's name.
#pragma once

namespace qel::test {

inline constexpr const char* kSplitFunctionSource = R"(volatile int reg;
int table[64];

int flash_erase(int sector)
{
    int i, sum = 0;
    if (__builtin_expect(sector == 0, 1))
        return 0;
    for (i = 0; i < 64; i++) { table[i] = sector * i; sum += reg; }
    for (i = 0; i < 64; i++) { reg = table[i] ^ sum; }
    for (i = 0; i < 64; i++) { reg = table[i] ^ sum + reg; }
    return sum;
}
int erase_one(int x) { return flash_erase(x) + 1; }
int erase_two(int x) { return flash_erase(x * 2) + 2; }
int main(void) { return erase_one(reg) + erase_two(reg); }
)";

}  // namespace qel::test

// A small program's debugging information entered through the writer
// exports, for what the host compiler's programs cannot show: registers,
// near pointers, member pointers, virtual bases, bit fields of this
// family's 16-bit int. Its data lies in qelvarsim's memory (see poke()).
//
//   types    char, unsigned char, int and unsigned int (2 bytes), long (4),
//            double, float, long long, bool, pointers (4 bytes; a near one
//            of 2), struct S { int a; char c; long l; int sb:3; unsigned
//            ub:3; int* p; }, int[3][4], enum E (2), typedef TS, union U,
//            classes Base, Derived : Base, V, D2 : virtual V, int S::*
//   globals  at 0x8000.. (kAddress below)
//   main     0x1000-0x10FF: li (FB-4), gi (FB-6, shadows the global),
//            register variables rv (R0), rc (R0L), rd (R2R0:R3R1), rp (A0)
//   get      0x1300-0x133F, member function of Derived: this at FB-12
//   outer    0x1400-0x14FF: lo (FB-2)
//   f(int) 0x1100, f(char*) 0x1140, operator+ 0x1180, Derived::put(int)
//   0x1500 and Derived::put(char*) 0x1520
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qel::test {
// The evaluation scope of file-level names only.
inline constexpr std::uint32_t kFileOnly = 0x1F00;
// The registers the tests set, by their numbers for IN1_Put_reg.
inline constexpr std::int32_t kRegR0 = 0, kRegR1 = 1, kRegR2 = 2, kRegR3 = 3, kRegA0 = 4, kRegFb = 6,
                              kRegFlg = 18;
}  // namespace qel::test

namespace written {

inline constexpr std::uint32_t kMain = 0x1000, kGet = 0x1300, kOuter = 0x1400, kFInt = 0x1100,
                               kFCharPtr = 0x1140, kOperatorPlus = 0x1180, kPutInt = 0x1500,
                               kPutCharPtr = 0x1520;
inline constexpr std::uint32_t kGi = 0x8000, kGc = 0x8002, kGl = 0x8004, kGd = 0x8008,
                               kGf = 0x8010, kGll = 0x8014, kGb = 0x801C, kGe = 0x801E,
                               kGs = 0x8020, kGarr = 0x8040, kGp = 0x8060, kGnear = 0x8064,
                               kGpp = 0x8068, kGstr = 0x8070, kGcp = 0x8078, kGref = 0x807C,
                               kGu = 0x8080, kGstride = 0x8090, kGs2 = 0x80B0, kGci = 0x80D0,
                               kGd2 = 0x80E0, kGv = 0x8100, kGmp = 0x8110, kGmp2 = 0x8118, kGdr = 0x8120,
                               kGuc = 0x8130;
// Frame bases of main (and get) and of outer's frame.
inline constexpr std::uint32_t kFb = 0x3000, kOuterFb = 0x3100;

// Enters the database; format and cross-tool codes as given.
void writeProgram(std::int32_t format = 3, std::int32_t cross = 10);

// The data's bytes, each run at its address.
struct Bytes {
    std::uint32_t address;
    std::vector<std::uint8_t> bytes;
};
std::vector<Bytes> programData();

}  // namespace written

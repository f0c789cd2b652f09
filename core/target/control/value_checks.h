// The second layer's checks of values its callers take from the user.
#pragma once

#include <cstdint>

namespace qel::core::control {

// Each is true for a valid value; otherwise it raises its error.
bool checkAddress(std::uint32_t address);    // 16200
bool checkPass(std::int32_t count);          // 16212
bool checkData(std::uint32_t data);          // 16204
bool checkMaskData(std::uint32_t data);      // 16209
bool checkBit(std::int32_t bit);             // 16202
bool checkCompare(char c);                   // 16208
bool checkReadWrite(char c);                 // 16208

}  // namespace qel::core::control

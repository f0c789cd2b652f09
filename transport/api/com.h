// The transport library's interface: one link to the target at a time, opened
// by kind, carrying blocks of bytes with a time-out and a last-error number.
// Every function returns 1 for success and 0 for failure unless said; the
// reason of a failure is read at once with COM_GetLastError.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// kind: 1 serial (text port name, number baud/10), 2 LAN emulator over UDP
// (text host, number data port), 3 TCP (text host, number port) or, when text
// begins with "sim", the simulator link (text its name).
QEL_EXPORT int COM_Open(int kind, char* text, int number);
QEL_EXPORT int COM_Close();
// Seconds; values below 4 are ignored and succeed.
QEL_EXPORT int COM_SetTimeOut(int seconds);
QEL_EXPORT int COM_SendBlock(const char* data, int length);
// 1 only when exactly length bytes arrived; a short block fails with 16009
// and its size is read with COM_Return_data_size.
QEL_EXPORT int COM_ReceiveBlock(char* buffer, int length);
QEL_EXPORT int COM_ReceivePolling(int* pending);
QEL_EXPORT int COM_Return_data_size(int* count);
QEL_EXPORT std::int32_t COM_GetLastError();
QEL_EXPORT int COM_Is_Open(int* kind);
QEL_EXPORT int COM_Lock();
QEL_EXPORT int COM_UnLock();
}

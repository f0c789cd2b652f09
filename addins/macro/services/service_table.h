// INT 0 to 105 in number order: each service and whether it needs the core.
#pragma once

#include "addins/macro/services/service_families.h"

#include <array>

namespace qel::macro {

// One entry of the INT table. It holds no number of its own: its position in kServiceRows is the
// number the program uses, so a row that moves changes the meaning of existing programs.
struct ServiceRow {
    // Called by DispatchService with a ServiceCall made for this one instruction. What it returns
    // is the value of the instruction, so failures have to be told through that value and the
    // recorded error.
    std::uint32_t (*run)(ServiceCall&);
    // When true, DispatchService refuses the service with error 16252 and the value 0 if no core
    // is attached, before run is entered. It must be true for every service that uses call.core(),
    // which dereferences the pointer without a test. A service marked false has to cope with a
    // missing core itself.
    bool needsCore;
};

// Indexed directly by the INT number: 13 runs SvcGetPc, 90 runs SvcPrintf. The trailing numbers
// are only comments, so a row inserted in the middle shifts all later services without any
// compiler error. The size must be raised with each row added at the end; too many rows do not
// compile, while too few leave a null function pointer in the last ones. DispatchService takes its
// limit from this size and looks here before it tries the window services, so the table must not
// grow past 200 rows or it would hide INT 200 and up.
inline constexpr std::array<ServiceRow, 106> kServiceRows{{
    ServiceRow{SvcGo, true},  // 0
    ServiceRow{SvcGoBreak, true},  // 1
    ServiceRow{SvcStop, true},  // 2
    ServiceRow{SvcReset, true},  // 3
    ServiceRow{SvcSourceStep, true},  // 4
    ServiceRow{SvcStep, true},  // 5
    ServiceRow{SvcSourceOver, true},  // 6
    ServiceRow{SvcOver, true},  // 7
    ServiceRow{SvcSourceReturn, true},  // 8
    ServiceRow{SvcReturn, true},  // 9
    ServiceRow{SvcWaitStop, true},  // 10
    ServiceRow{SvcGetRegister, true},  // 11
    ServiceRow{SvcSetRegister, true},  // 12
    ServiceRow{SvcGetPc, true},  // 13
    ServiceRow{SvcSetPc, true},  // 14
    ServiceRow{SvcReadTarget, true},  // 15
    ServiceRow{SvcWriteTarget, true},  // 16
    ServiceRow{SvcReadTargetUnits, true},  // 17
    ServiceRow{SvcWriteTargetUnits, true},  // 18
    ServiceRow{SvcFillTarget, true},  // 19
    ServiceRow{SvcMoveTarget, true},  // 20
    ServiceRow{SvcClearMemoryCache, true},  // 21
    ServiceRow{SvcSetBreak, true},  // 22
    ServiceRow{SvcGetBreak, true},  // 23
    ServiceRow{SvcResetBreak, true},  // 24
    ServiceRow{SvcResetAllBreaks, true},  // 25
    ServiceRow{SvcDisableBreak, true},  // 26
    ServiceRow{SvcDisableAllBreaks, true},  // 27
    ServiceRow{SvcEnableAllBreaks, true},  // 28
    ServiceRow{SvcSearchBreak, true},  // 29
    ServiceRow{SvcClearRamMonitor, true},  // 30
    ServiceRow{SvcGetRamMonitorArea, true},  // 31
    ServiceRow{SvcSetRamMonitorArea, true},  // 32
    ServiceRow{SvcGetRamMonitorSize, true},  // 33
    ServiceRow{SvcReadRamMonitor, true},  // 34
    ServiceRow{SvcGetRunState, true},  // 35
    ServiceRow{SvcGetServiceInfo, true},  // 36
    ServiceRow{SvcGetMcuInfo, true},  // 37
    ServiceRow{SvcGetMap, true},  // 38
    ServiceRow{SvcCheckMap, true},  // 39
    ServiceRow{SvcGetSuffix, true},  // 40
    ServiceRow{SvcSetSuffix, true},  // 41
    ServiceRow{SvcSetObjectScope, true},  // 42
    ServiceRow{SvcSetAddressScope, true},  // 43
    ServiceRow{SvcStoreSymbol, true},  // 44
    ServiceRow{SvcValueToSymbol, true},  // 45
    ServiceRow{SvcSymbolToValue, true},  // 46
    ServiceRow{SvcAddressToLine, true},  // 47
    ServiceRow{SvcLineToAddress, true},  // 48
    ServiceRow{SvcGetSourceName, true},  // 49
    ServiceRow{SvcGetObjectName, true},  // 50
    ServiceRow{SvcAddressToObject, true},  // 51
    ServiceRow{SvcGetFunctionName, true},  // 52
    ServiceRow{SvcEvaluate, true},  // 53
    ServiceRow{SvcSendBlock, false},  // 54
    ServiceRow{SvcReceiveBlock, false},  // 55
    ServiceRow{SvcEchoOn, false},  // 56
    ServiceRow{SvcEchoOff, false},  // 57
    ServiceRow{SvcPuts, false},  // 58
    ServiceRow{SvcGets, false},  // 59
    ServiceRow{SvcSendCommand, true},  // 60
    ServiceRow{SvcSendByte, true},  // 61
    ServiceRow{SvcSendHex, true},  // 62
    ServiceRow{SvcSendAction, true},  // 63
    ServiceRow{SvcReceiveState, true},  // 64
    ServiceRow{SvcReceiveByte, true},  // 65
    ServiceRow{SvcReceiveHex, true},  // 66
    ServiceRow{SvcReceiveBinState, true},  // 67
    ServiceRow{SvcReceiveBinByte, true},  // 68
    ServiceRow{SvcReceiveBinChecksum, true},  // 69
    ServiceRow{SvcReceiveBinEnd, true},  // 70
    ServiceRow{SvcSendBinAction, true},  // 71
    ServiceRow{SvcSendBinChar, true},  // 72
    ServiceRow{SvcSendBinInit, true},  // 73
    ServiceRow{SvcReceiveBinInit, true},  // 74
    ServiceRow{SvcSendBinByte, true},  // 75
    ServiceRow{SvcSendBinChecksum, true},  // 76
    ServiceRow{SvcPrintWatch, true},  // 77
    ServiceRow{SvcClearRegNew, true},  // 78
    ServiceRow{SvcRaiseEvent, true},  // 79
    ServiceRow{SvcOpenFile, false},  // 80
    ServiceRow{SvcCloseFile, false},  // 81
    ServiceRow{SvcSeekFile, false},  // 82
    ServiceRow{SvcGetChar, false},  // 83
    ServiceRow{SvcPutChar, false},  // 84
    ServiceRow{SvcGetLine, false},  // 85
    ServiceRow{SvcPutString, false},  // 86
    ServiceRow{SvcCloseAllFiles, false},  // 87
    ServiceRow{SvcTellFile, false},  // 88
    ServiceRow{SvcExit, false},  // 89
    ServiceRow{SvcPrintf, false},  // 90
    ServiceRow{SvcSprintf, false},  // 91
    ServiceRow{SvcFprintf, false},  // 92
    ServiceRow{SvcEventMode, true},  // 93
    ServiceRow{SvcGetShared, false},  // 94
    ServiceRow{SvcSetShared, false},  // 95
    ServiceRow{SvcDeleteShared, false},  // 96
    ServiceRow{SvcErrorText, false},  // 97
    ServiceRow{SvcToNumber, false},  // 98
    ServiceRow{SvcGetInfoWord, false},  // 99
    ServiceRow{SvcTickCount, false},  // 100
    ServiceRow{SvcDateTime, false},  // 101
    ServiceRow{SvcStoreBit, true},  // 102
    ServiceRow{SvcValueToBit, true},  // 103
    ServiceRow{SvcBitToValue, true},  // 104
    ServiceRow{SvcShowFile, true},  // 105
}};

}  // namespace qel::macro

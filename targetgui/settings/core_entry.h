// The core's and the transport's entry points, looked up by name in the
// module the application loaded, just before each call. A missing core name
// is reported by the shared binder and throws MissingEntryPoint.
#pragma once

#include "host/frame/app/vqb_core_app.h"
#include "platform/module/proc_binder.h"

#include <cstdint>

namespace qel::targetgui {

template <class F>
F coreEntry(const char* name) {
    F function = nullptr;
    module::ProcBinder(function, vqbApp().GetVqbDllInstance(), name);
    return function;
}

// Null without a message when the transport or the name is missing.
template <class F>
F transportEntryOrNull(const char* name) {
    const ModuleHandle transport = vqbApp().GetParlexDllInstance();
    return transport ? reinterpret_cast<F>(module::findEntryPoint(transport, name)) : nullptr;
}

// Signatures of the entry points bound here, as their callers use them.
namespace fn {
using ErrGetErrId = std::uint32_t (*)();
using ErrSetErrId = void (*)(std::uint32_t);
using CheckEmulatorType = char (*)();
using SetBpMaxCount = std::int32_t (*)(std::int32_t);
using SetFreeRunMode = std::int32_t (*)(std::int32_t);
using SetCheckRunSampling = void (*)(std::int32_t);
using SetEnv = int (*)(const char*, std::int32_t, std::int32_t);
using Init = int (*)(std::int32_t, char*, char*);
using McuRecordIn = int (*)(const std::int32_t*);
using McuRecordOut = int (*)(std::int32_t*);
using NoArgs = int (*)();
using ChangeClock = int (*)(char, char);
using PutClock = int (*)(char);
using PutRclk = int (*)(double);
using CheckRun = int (*)(std::int32_t*);
using GetConfInfo = std::int32_t* (*)();
using GetLanConfig = int (*)(std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*);
using PutLanConfig = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
using GetEmuMemSize = int (*)(char*);
using SetEmemData = int (*)(const std::uint32_t*);
using GetMcuStatus = int (*)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*);
using PutMap = int (*)(std::int32_t, char, std::uint32_t*);
using TextOut = const char* (*)();
using ReadInt = std::int32_t (*)(std::int32_t*);
using WriteInt = std::int32_t (*)(std::int32_t);
using ReadText = std::int32_t (*)(char*);
using WriteText = std::int32_t (*)(const char*);
using ComClose = int (*)();
}  // namespace fn

// The current error of the core.
inline std::uint32_t currentError() { return coreEntry<fn::ErrGetErrId>("ERR_GetErrID")(); }

}  // namespace qel::targetgui

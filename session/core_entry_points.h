// The entry points of the core and transport libraries the session uses,
// bound by name from the libraries the way the desktop program binds them.
#pragma once

#include "core/api/asm.h"
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "platform/module/module.h"

#include <string>

namespace qel::session {

struct CoreEntryPoints {
    decltype(&ENV_SetInitFile) setInitFile = nullptr;
    decltype(&ENV_SetParlexInstance) setParlexInstance = nullptr;
    decltype(&ERR_GetErrID) errorNumber = nullptr;
    decltype(&ERR_GetErrstr) errorText = nullptr;
    decltype(&IN1_SetEnv) setEnvironment = nullptr;
    decltype(&IN1_Init) connect = nullptr;
    decltype(&IN1_init_inter) initialiseTarget = nullptr;
    decltype(&IN1_GetCommType) connectionText = nullptr;
    decltype(&IN1_Get_FwVersion) firmwareVersion = nullptr;
    decltype(&IN1_Dis_Connect) disconnect = nullptr;
    decltype(&IN1_Put_Mem) writeMemory = nullptr;
    decltype(&IN1_Get_Mem) readMemory = nullptr;
    decltype(&IN1_Put_reg) writeRegister = nullptr;
    decltype(&IN1_Get_reg) readRegister = nullptr;
    decltype(&IN1_Put_PC) writePc = nullptr;
    decltype(&IN1_Get_PC) readPc = nullptr;
    decltype(&IN1_Set_BP) setBreakpoint = nullptr;
    decltype(&IN1_Gb_exe) goWithBreakpoints = nullptr;
    decltype(&IN1_Check_run) checkRun = nullptr;
    decltype(&IN1_Step_exe) step = nullptr;
    decltype(&IN1_Over_exe) stepOver = nullptr;
    decltype(&ASM_MakeUnLasm) disassembleLine = nullptr;
    decltype(&LOAD_File) loadFile = nullptr;
};

// Loads libparlex.so and libqelvardll.so from the folder and binds every entry
// point; throws on a missing library (std::runtime_error) or name
// (module::MissingEntryPoint). The modules stay loaded while the object lives.
class CoreLibraries {
public:
    explicit CoreLibraries(const std::string& libraryFolder);

    const CoreEntryPoints& core() const { return entryPoints_; }
    ModuleHandle transport() const { return transport_.handle(); }

private:
    module::Module transport_;
    module::Module core_;
    CoreEntryPoints entryPoints_;
};

// The library at `path`; throws with the loader's message when it cannot be loaded.
module::Module loadLibrary(const std::string& path);

}  // namespace qel::session

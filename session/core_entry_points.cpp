/*
 * Loads the transport and core libraries and fills a table of function pointers from the core's
 * exported names. Nothing is bound from the transport: its handle is kept for the session to pass
 * on to the core. The pointers may be used only while the CoreLibraries object, which owns both
 * modules, is alive.
 */
#include "session/core_entry_points.h"

#include "platform/module/proc_binder.h"

#include <stdexcept>

namespace qel::session {
module::Module loadLibrary(const std::string& path) {
    module::Module library = module::Module::load(path);
    if (!library) throw std::runtime_error(library.error());
    return library;
}

// The transport is loaded first, following the order of the members. If the second load or a
// binding throws, the modules loaded so far are destroyed and no half-bound object remains.
CoreLibraries::CoreLibraries(const std::string& libraryFolder)
    : transport_(loadLibrary(libraryFolder + "/libparlex.so")),
      core_(loadLibrary(libraryFolder + "/libqelvardll.so")) {
    using module::ProcBinding;
    auto& e = entryPoints_;
    module::bindEntryPoints(
        core_.handle(), ProcBinding{e.setInitFile, "ENV_SetInitFile"},
        ProcBinding{e.setParlexInstance, "ENV_SetParlexInstance"},
        ProcBinding{e.errorNumber, "ERR_GetErrID"}, ProcBinding{e.errorText, "ERR_GetErrstr"},
        ProcBinding{e.setEnvironment, "IN1_SetEnv"}, ProcBinding{e.connect, "IN1_Init"},
        ProcBinding{e.initialiseTarget, "IN1_init_inter"},
        ProcBinding{e.connectionText, "IN1_GetCommType"},
        ProcBinding{e.firmwareVersion, "IN1_Get_FwVersion"},
        ProcBinding{e.disconnect, "IN1_Dis_Connect"}, ProcBinding{e.writeMemory, "IN1_Put_Mem"},
        ProcBinding{e.readMemory, "IN1_Get_Mem"}, ProcBinding{e.writeRegister, "IN1_Put_reg"},
        ProcBinding{e.readRegister, "IN1_Get_reg"}, ProcBinding{e.writePc, "IN1_Put_PC"},
        ProcBinding{e.readPc, "IN1_Get_PC"}, ProcBinding{e.setBreakpoint, "IN1_Set_BP"},
        ProcBinding{e.goWithBreakpoints, "IN1_Gb_exe"}, ProcBinding{e.checkRun, "IN1_Check_run"},
        ProcBinding{e.step, "IN1_Step_exe"}, ProcBinding{e.stepOver, "IN1_Over_exe"},
        ProcBinding{e.disassembleLine, "ASM_MakeUnLasm"}, ProcBinding{e.loadFile, "LOAD_File"});
}

}  // namespace qel::session

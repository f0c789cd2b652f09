// Connection exports: thin shims over the connection.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/firmware_download.h"
#include "core/target/control/target_control.h"
#include "core/target/target_work_gate.h"

using qel::core::control::targetControl;

namespace {
// The link-busy word; nothing in the system tests it.
std::int16_t linkBusy = 0;

// Opening, closing or replacing the link, or the firmware on the target,
// from a handler that a pump below other target work ran would pull the
// link from under that work: refused with the running-target answer.
template <class Work>
int connectionWork(Work work) {
    // A named local, so the turn lasts until work() has returned; a temporary would be gone before
    // the work began.
    const qel::core::WorkTurn turn;
    // A refused call returns 0 without running the work, the same value a failed download gives.
    if (!turn) return 0;
    return work();
}
}  // namespace

extern "C" {

int IN1_SetEnv(const char* firmwareBase, std::int32_t timeOut, std::int32_t downloadFlag) {
    // A null base becomes an empty string, since a std::string must not be built from a null
    // pointer. This call takes no work turn.
    return targetControl().connection().setEnv(firmwareBase ? firmwareBase : "", timeOut, downloadFlag);
}

int IN1_Init(std::int32_t portKind, char* first, char* second) {
    // Capturing by reference is sound because connectionWork() runs the lambda before it returns.
    return connectionWork([&] { return targetControl().connection().init(portKind, first, second); });
}

std::int32_t IN1_Get_ParlexType() { return targetControl().connection().portKind(); }
int IN1_init_inter() {
    return connectionWork([] { return targetControl().connection().initInter(); });
}
int IN1_Dis_Connect() {
    return connectionWork([] { return targetControl().connection().disconnect(); });
}
int IN1_Clear_OnExit() {
    return connectionWork([] { return targetControl().connection().clearOnExit(); });
}

int IN1_COM_Open(std::int32_t portKind, char* first, std::int32_t speed) {
    return connectionWork([&] { return targetControl().connection().comOpen(portKind, first, speed); });
}

int IN1_COM_Close() {
    return connectionWork([] { return targetControl().connection().comClose(); });
}

// When there is no text, the caller's pointer is set to null as well as 0 being returned, so no
// old text is left in it.
int IN1_GetCommType(const char** text) {
    const char* found = targetControl().connection().commType();
    if (text) *text = found;
    return found ? 1 : 0;
}

const char* IN1_Get_FwVersion() { return targetControl().connection().firmwareVersionLine(); }
const char* IN1_Get_ProductTitle() { return "Qelvar"; }

// These set or read a plain flag and return it. Lock neither waits nor refuses, and it does not
// count: two locks followed by one unlock leave 0.
std::int16_t IN1_Parlex_Init() { return linkBusy = 0; }
std::int16_t IN1_Parlex_Lock() { return linkBusy = 1; }
std::int16_t IN1_Parlex_Unlock() { return linkBusy = 0; }
std::int16_t IN1_Parlex_Check_Status() { return linkBusy; }

char IN2_CheckEmulatorType() { return targetControl().kind(); }
std::int32_t IN2_Get_target_type() { return targetControl().highFunction() ? 1 : 0; }

// Sends the file in gathered blocks. A null file is refused before a turn is taken; a null path
// becomes empty, as the path only serves to name the file in the error.
int IN2_Download_monitorfile(std::FILE* file, const char* path, QelDownloadProgress progress) {
    if (!file) return 0;
    return connectionWork([&] {
        // Built anew for each call, so no block from an earlier download can be carried over.
        qel::core::control::FirmwareDownload download(targetControl());
        return download.recordByRecord(file, path ? path : "", progress) ? 1 : 0;
    });
}

// The same checks and turn as the block download, but the records go through one open frame.
int in2_download_monitor_burst(std::FILE* file, const char* path, QelDownloadProgress progress) {
    if (!file) return 0;
    return connectionWork([&] {
        qel::core::control::FirmwareDownload download(targetControl());
        return download.packed(file, path ? path : "", progress) ? 1 : 0;
    });
}

}

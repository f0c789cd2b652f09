/*
 * Exports the transport library under C names, so callers can link to them or look them up without
 * C++ name mangling. Every function passes its arguments to transportLibrary() and returns the
 * result unchanged; pointers and lengths are not checked here.
 */
#include "transport/api/com.h"

#include "transport/transport_library.h"

using qel::transport::transportLibrary;

extern "C" {

int COM_Open(int kind, char* text, int number) { return transportLibrary().open(kind, text, number); }
int COM_Close() { return transportLibrary().close(); }
int COM_SetTimeOut(int seconds) { return transportLibrary().setTimeOut(seconds); }
int COM_SendBlock(const char* data, int length) { return transportLibrary().send(data, length); }
int COM_ReceiveBlock(char* buffer, int length) { return transportLibrary().receive(buffer, length); }
int COM_ReceivePolling(int* pending) { return transportLibrary().poll(pending); }
int COM_Return_data_size(int* count) { return transportLibrary().dataSize(count); }
std::int32_t COM_GetLastError() { return transportLibrary().lastError(); }
int COM_Is_Open(int* kind) { return transportLibrary().isOpen(kind); }
int COM_Lock() { return transportLibrary().lock(); }
int COM_UnLock() { return transportLibrary().unlock(); }

}

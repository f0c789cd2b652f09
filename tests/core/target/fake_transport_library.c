/* A stand-in transport library for the binding tests: it exports the eleven
   COM_ entry points, or all but COM_Lock when QEL_LACK_LOCK is defined. */
#define EXPORT __attribute__((visibility("default")))

EXPORT int COM_Open(int kind, char* text, int number) { (void)text; return kind + number; }
EXPORT int COM_Close(void) { return 1; }
EXPORT int COM_SetTimeOut(int seconds) { return seconds >= 4; }
EXPORT int COM_SendBlock(const char* data, int length) { (void)data; return length > 0; }
EXPORT int COM_ReceiveBlock(char* buffer, int length) { (void)buffer; return length > 0; }
EXPORT int COM_ReceivePolling(int* pending) { *pending = 0; return 1; }
EXPORT int COM_Return_data_size(int* count) { *count = 0; return 1; }
EXPORT int COM_GetLastError(void) { return 16004; }
EXPORT int COM_Is_Open(int* kind) { (void)kind; return 0; }
#ifndef QEL_LACK_LOCK
EXPORT int COM_Lock(void) { return 1; }
#endif
EXPORT int COM_UnLock(void) { return 1; }

/*
 * Gives callers plain C functions over the one object that scriptOutput() returns. Nothing is kept
 * here: the calls turn C strings and flags into C++ arguments, and turn yes-or-no answers into 1
 * or 0. Printf does its formatting here and hands on finished text.
 */
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/scri_program_functions.h"

#include "host/srcwin/script_output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

using qel::host::scriptOutput;

extern "C" {

void SCRI_Printf(const char* format, ...) {
    if (!format) return;
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measure;
    // The measuring pass uses up its argument list, so it works on a copy and the original stays
    // whole for the real pass.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        // One byte more than the text, for the terminating null that vsnprintf writes; "n=%d" with
        // 7 measures 3, takes 4 bytes and is printed as 3.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, arguments);
        text.pop_back();
        scriptOutput().print(text);
    }
    va_end(arguments);
}

void SCRI_Puts(const char* text) {
    if (text) scriptOutput().print(text);
}

char* SCRI_Gets() { return const_cast<char*>(scriptOutput().readLine()); }
std::int32_t SCRI_CheckStop() { return scriptOutput().checkStop() ? 1 : 0; }
// A null text becomes an empty one, so the call still goes through, whereas SCRI_Puts drops it.
void SCRI_Puts_Time(const char* text) { scriptOutput().printWhenStopped(text ? text : ""); }
void SCRI_Pause(const char* message) { scriptOutput().pause(message ? message : ""); }
void SCRI_Sleep(int seconds) { scriptOutput().sleep(seconds); }
void SCRI_ScriptOpen(const char* file, std::int32_t noRun) { scriptOutput().openScript(file, noRun != 0); }
void SCRI_ScriptClose() { scriptOutput().closeScript(); }
void SCRI_LogOpen(const char* name) { scriptOutput().openLog(name ? name : ""); }
void SCRI_LogClose() { scriptOutput().closeLog(); }
void SCRI_EchoOn() { scriptOutput().setEcho(true); }
void SCRI_EchoOff() { scriptOutput().setEcho(false); }
int SCRI_CheckStopButton() { return scriptOutput().stopButtonPressed() ? 1 : 0; }
void SCRI_ProgramStarted() { scriptOutput().programStarted(); }
void SCRI_ProgramEnded() { scriptOutput().programEnded(); }
int SCRI_CheckProgramStop() { return scriptOutput().programStopRequested() ? 1 : 0; }

}

qel::host::ScriptConsole* GetScrWnd() { return scriptOutput().window(); }
void SetScrWnd(qel::host::ScriptConsole* window) { scriptOutput().setWindow(window); }

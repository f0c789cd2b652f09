// The source-file and line tables' operations inside the core library, as
// the program readers and the LOAD_ exports call them: 1 for success, 0
// otherwise. Texts handed out stay valid until SRCLINE_Clear (full paths:
// until the next full-path call). Not exported.
#pragma once

#include <cstdint>

namespace qel::core {

int SRCLINE_Init();
void SRCLINE_Clear();
void SRCLINE_SetLoadFilePath(const char* path);
const char* SRCLINE_GetLoadFilePath();
int SRCLINE_SetLabelRange(std::uint32_t word);
int SRCLINE_GetLabelRange(std::uint32_t* word);

void SRCLINE_AddSrcFile(const char* name, const char* directory);
int SRCLINE_AddLine(std::uint32_t line, std::uint32_t address);
int SRCLINE_Finish();

int SRCLINE_AddrToLine(std::uint32_t address, const char** fullName, std::uint32_t* line);
int SRCLINE_LineToAddr(const char* name, std::uint32_t line, std::uint32_t* address);
int SRCLINE_NearLineToAddr(const char* name, std::uint32_t line, std::uint32_t* address);
int SRCLINE_SetNowSrc(const char* name);
int SRCLINE_GetNowSrc(const char** fullName);
int SRCLINE_GetSrcName(std::int32_t n, const char** fullName);
int SRCLINE_IsEmpty();
int SRCLINE_HasLines(const char* name);
int SRCLINE_SetSearchPath(const char* path);
int SRCLINE_GetSearchPath(const char** path);
int SRCLINE_GetFolder(std::int32_t n, const char** folder);

int SRCLINE_GetFullPath(const char* name, const char** path);
int SRCLINE_IsValidFullPath(const char* name, const char* path);

}  // namespace qel::core

// The core's settings access and binding: the settings file, the transport
// library, the run-poll period, the stored settings the core owns and the
// fixed texts the host and the other libraries ask for.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// Binding and set-up.
QEL_EXPORT const char* ENV_SetInitFile(const char* path);
// 1 when all eleven COM_ entry points were found in the module, else 0.
QEL_EXPORT std::int32_t ENV_SetParlexInstance(qel::ModuleHandle transport);
QEL_EXPORT std::int32_t ENV_Get_CheckRunSampling();
QEL_EXPORT void ENV_Set_CheckRunSampling(std::int32_t milliseconds);
QEL_EXPORT std::int32_t WritePrivateProfileInt(const char* section, const char* key,
                                              std::int32_t value, const char* file);

// Stored settings. Text readers fill the caller's buffer, of the size named,
// and return the text's length unless noted.
QEL_EXPORT std::int32_t ENV_Read_Path(char* buffer);  // 4096 characters
QEL_EXPORT std::int32_t ENV_Write_Path(const char* path);
QEL_EXPORT std::int32_t ENV_Get_ScriptInitFile(char* buffer);  // 1024
QEL_EXPORT std::int32_t ENV_Write_ScriptInitFile(const char* path);
QEL_EXPORT std::int32_t ENV_Read_StartupSymbol(char* buffer);  // 1024
QEL_EXPORT std::int32_t ENV_Write_StartupSymbol(const char* symbol);
QEL_EXPORT std::int32_t ENV_Read_MacroPath(char* buffer);  // 1024
QEL_EXPORT std::int32_t ENV_Write_MacroPath(const char* path);
QEL_EXPORT std::int32_t ENV_Read_Tab(std::int32_t* tab);
QEL_EXPORT std::int32_t ENV_Write_Tab(std::int32_t tab);
QEL_EXPORT std::int32_t ENV_Read_MainLayout(std::int32_t* src, std::int32_t* disasm,
                                            std::int32_t* mix);
QEL_EXPORT std::int32_t ENV_Write_MainLayout(std::int32_t src, std::int32_t disasm,
                                             std::int32_t mix);
QEL_EXPORT std::int32_t ENV_Read_Resume(std::int32_t* resume);
QEL_EXPORT std::int32_t ENV_Write_Resume(std::int32_t resume);
QEL_EXPORT std::int32_t ENV_Read_LoadFile(char* buffer, std::int32_t size, std::int32_t* mode);
QEL_EXPORT std::int32_t ENV_Write_LoadFile(const char* path, std::int32_t mode);
QEL_EXPORT std::int32_t ENV_Read_AutoLoad(std::int32_t* autoLoad);
QEL_EXPORT std::int32_t ENV_Write_AutoLoad(std::int32_t autoLoad);
QEL_EXPORT std::int32_t ENV_GetAutoDownLoadType(std::int32_t* type);
QEL_EXPORT std::int32_t ENV_SetAutoDownLoadType(std::int32_t type);
QEL_EXPORT std::int32_t ENV_Get_ScriptRunFile(char* buffer, std::int32_t size);
QEL_EXPORT std::int32_t ENV_Read_Editor(char* file, char* parameter, std::int32_t size);
QEL_EXPORT std::int32_t ENV_Write_Editor(const char* file, const char* parameter);
QEL_EXPORT std::int32_t ENV_Read_DownLoadRecentFileNum(std::int32_t* count);
QEL_EXPORT std::int32_t ENV_Write_DownLoadRecentFileNum(std::int32_t count);

// Alias and macro lists. Mode 0 empties the list first, 2 writes nothing, any
// other value appends. Reading with next 0 starts again from the first entry;
// the end of the list gives 0 with error 6000. The caller's name and text
// buffers hold 1024 characters each.
QEL_EXPORT std::int32_t ENV_Write_ALIAS(const char* name, const char* text, std::int32_t mode);
QEL_EXPORT std::int32_t ENV_Read_ALIAS(char* name, char* text, std::int32_t next);
QEL_EXPORT std::int32_t ENV_Write_MACRO(const char* name, const char* text, std::int32_t mode);
QEL_EXPORT std::int32_t ENV_Read_MACRO(char* name, char* text, std::int32_t next);

// Fonts as text. The readers always fill the font: a missing key outside
// [Resume] takes the display font ([Resume] Font), an unusable value the stock
// fixed font. The display font's writer raises event 1200.
QEL_EXPORT void ENV_Read_PrivateFont2(const char* section, const char* key,
                                      qel::FontDescription* font, std::int32_t* points);
QEL_EXPORT std::int32_t ENV_Write_PrivateFont2(const char* section, const char* key,
                                               qel::FontDescription font, std::int32_t points);
QEL_EXPORT void ENV_Read_Font(qel::FontDescription* font, std::int32_t* points);
QEL_EXPORT std::int32_t ENV_Write_Font(qel::FontDescription font, std::int32_t points);

// 0 when the system's language is Japanese, 1 otherwise.
QEL_EXPORT std::int32_t ENV_Get_LANG();

// Fixed texts; the _Member functions take an index below the matching _Num.
QEL_EXPORT const char* ENV_Get_SAVEDISASM_FILTER();
QEL_EXPORT std::int32_t ENV_Get_SAVEDISASM_ENABLE_EXT_Num();
QEL_EXPORT const char* ENV_Get_SAVEDISASM_ENABLE_EXT_Member(std::int32_t index);
QEL_EXPORT const char* ENV_Get_UPLOAD_FILTER();
QEL_EXPORT const char* ENV_Get_LOADMEM_FILTER();
QEL_EXPORT std::int32_t ENV_Get_UPLOAD_ENABLE_EXT_Num();
QEL_EXPORT std::int32_t ENV_Get_LOADMEM_ENABLE_EXT_Num();
QEL_EXPORT const char* ENV_Get_UPLOAD_ENABLE_EXT_Member(std::int32_t index);
QEL_EXPORT const char* ENV_Get_LOADMEM_ENABLE_EXT_Member(std::int32_t index);
QEL_EXPORT const char* ENV_Get_LOADMEM_FILTER_DISP();
QEL_EXPORT const char* ENV_Get_UPLOADMOT_FILTER_DISP();
QEL_EXPORT const char* ENV_Get_LOADMEM_FILTER_EXT();
QEL_EXPORT const char* ENV_Get_UPLOADMOT_FILTER_EXT();
QEL_EXPORT const char* ENV_Get_UPLOADMOT_FILTER();
QEL_EXPORT std::int32_t ENV_Get_UPLOADMOT_ENABLE_EXT_Num();
QEL_EXPORT const char* ENV_Get_UPLOADMOT_ENABLE_EXT_Member(std::int32_t index);
QEL_EXPORT const char* ENV_Get_UPLOADHEX_FILTER_DISP();
QEL_EXPORT const char* ENV_Get_UPLOADHEX_FILTER_EXT();
QEL_EXPORT const char* ENV_Get_UPLOADHEX_FILTER();
QEL_EXPORT std::int32_t ENV_Get_UPLOADHEX_ENABLE_EXT_Num();
QEL_EXPORT const char* ENV_Get_UPLOADHEX_ENABLE_EXT_Member(std::int32_t index);
QEL_EXPORT const char* ENV_Get_LOAD_FILTER();
QEL_EXPORT const char* ENV_Get_LOADSYM_FILTER();
QEL_EXPORT const char* ENV_Get_LOAD_FILTER_EXT();
QEL_EXPORT const char* ENV_Get_LOADSYM_FILTER_EXT();
QEL_EXPORT const char* ENV_Get_LOAD_FILTER_DISP();
QEL_EXPORT const char* ENV_Get_LOADSYM_FILTER_DISP();
QEL_EXPORT std::int32_t ENV_Get_LOAD_ENABLE_EXT_Num();
QEL_EXPORT std::int32_t ENV_Get_LOADSYM_ENABLE_EXT_Num();
QEL_EXPORT const char* ENV_Get_LOAD_ENABLE_EXT_Member(std::int32_t index);
QEL_EXPORT const char* ENV_Get_LOADSYM_ENABLE_EXT_Member(std::int32_t index);
QEL_EXPORT const char* ENV_Get_VQB_HELP();
QEL_EXPORT const char* ENV_Get_VQB_TITLE();
}

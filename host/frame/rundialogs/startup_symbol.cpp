/*
 * Reads and writes the startup name through the core's optional functions.
 */
#include "host/frame/rundialogs/startup_symbol.h"

namespace qel::host {

std::string readStartupSymbol(const CoreFunctions& core) {
    char buffer[kStartupSymbolBuffer] = {};
    if (!core.ENV_Read_StartupSymbol) return {};
    core.ENV_Read_StartupSymbol(buffer);
    // Ends the text even if the core filled the whole buffer.
    buffer[kStartupSymbolBuffer - 1] = '\0';
    return buffer;
}

void writeStartupSymbol(const CoreFunctions& core, const std::string& symbol) {
    if (core.ENV_Write_StartupSymbol) core.ENV_Write_StartupSymbol(symbol.c_str());
}

}  // namespace qel::host

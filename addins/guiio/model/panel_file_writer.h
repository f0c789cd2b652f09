// Writes the panel files, one line per item, the oldest item first, so
// that reading a file back gives the same list.
#pragma once

#include "addins/guiio/model/panel_items.h"

#include <string>
#include <vector>

namespace qel::guiio {

class PanelFileWriter {
public:
    static std::string buttonLine(const GuiInputItem& item);
    static std::string outputLine(const GuiOutputItem& item);
    // The whole file of a list kept newest first.
    static std::string buttons(const std::vector<GuiInputItem>& newestFirst);
    static std::string outputs(const std::vector<GuiOutputItem>& newestFirst);
};

}  // namespace qel::guiio

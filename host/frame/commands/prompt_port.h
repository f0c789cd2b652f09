// File dialogs and questions the host's commands ask, behind one port: the
// desktop program answers with Qt dialogs, tests with recorded answers.
#pragma once

#include "platform/portable_types.h"

#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

struct FontChoice {
    FontDescription font;
    // The point size in tenths, as the font dialog gives it.
    int pointTenths = 0;
};

struct FileDialogRequest {
    std::string title;
    // In the "Display|pattern|...|" form the core's lists give.
    std::string filter;
    std::string initialName;
    std::string folder;
};

class PromptPort {
public:
    virtual ~PromptPort() = default;
    // The chosen existing file; none when cancelled.
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    // A screen font of fixed pitch, the dialog starting at `start`; none when
    // cancelled (or where nobody can choose).
    virtual std::optional<FontChoice> chooseFont(const FontDescription& start) {
        static_cast<void>(start);
        return std::nullopt;
    }
};

// "Display|*.a;*.b|..." as Qt's name filters ("Display (*.a *.b);;...").
QEL_EXPORT std::string qtNameFilters(std::string_view pipeFilter);

}  // namespace qel::host

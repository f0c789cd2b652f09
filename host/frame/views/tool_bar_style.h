// The style switches of a data window's tool bar and how they depend on one
// another: labels on the right only count while labels are shown.
#pragma once

namespace qel::host {

struct ToolBarStyle {
    bool show = true;
    bool flat = false;
    bool labels = false;
    bool labelsRight = false;

    void toggleFlat() { flat = !flat; }
    // Turning labels off turns labels on the right off too.
    void toggleLabels() {
        labels = !labels;
        if (!labels) labelsRight = false;
    }
    // Labels on the right can only be turned on while labels are shown.
    void toggleLabelsRight() { labelsRight = labels && !labelsRight; }
    bool labelsRightShown() const { return labels && labelsRight; }
};

// The last choices made in any window, the defaults of a kind with no saved
// choice of its own.
struct ToolBarStyleDefaults {
    int flat = 0;
    int labels = 1;
    int list = 1;
};

}  // namespace qel::host

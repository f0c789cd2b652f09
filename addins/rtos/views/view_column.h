// A column of the list views: its width in characters (what the profile
// keeps), its pixel edges, and where its right border is being dragged to.
#pragma once

namespace qel::rtos {

struct ViewColumn {
    int visible = 1;
    int width = 0;  // characters
    int left = 0;
    int right = 0;
    int dragX = 0;
    int pixelWidth = 0;
};

}  // namespace qel::rtos

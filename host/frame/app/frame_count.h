// How many windows of one frame class are open. Kept inside the frame
// library: the frame base asks it whether a new window may take its kind's
// saved position.
#pragma once

class QWidget;

// The number of the document's views whose frame is of the frame's own
// class (a derived class is another kind), its own view included; 0
// without a document.
int CountFramesOfKind(const QWidget& frame);

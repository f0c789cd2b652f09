#include "host/srcwin/prg_view.h"

CPrgView::CPrgView(QWidget* parent) : CSrcView(parent) {}

void CPrgView::OnUpdate(CVqbDocView* sender, long hint, void* hintObject) {
    switch (hint) {
    case 1002:  // stopped
    case 1003:  // reset
    case 1004:  // step finished
    case 1005:  // over finished
    case 1006:  // return finished
    case 1008:  // program counter written
    case 1010:  // program loaded
        CSrcView::OnUpdate(sender, hint, hintObject);
        Model().ClearCoverageCache();
        OnOptionViewPC();
        return;
    default:
        CSrcView::OnUpdate(sender, hint, hintObject);
    }
}

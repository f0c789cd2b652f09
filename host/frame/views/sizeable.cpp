/*
 * Gives a dialog and a form view a layout whose minimum size binds the window, and ties the form
 * view to the application's document. The view announces itself to the document in its
 * constructor, reports itself built in OnInitialUpdate and leaves in its destructor. The stored
 * document pointer is used only while the application still names the same document.
 */
#include "host/frame/views/sizeable.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QLayout>

namespace {

void useLayout(QWidget& window, QLayout* layout) {
    if (!layout) return;
    // The window never gets smaller than the controls allow.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    window.setLayout(layout);
}

}  // namespace

CSizeableDlg::CSizeableDlg(QWidget* parent) : QDialog(parent) { setSizeGripEnabled(true); }

void CSizeableDlg::SetLayoutMap(QLayout* layout) { useLayout(*this, layout); }

CSizeableFormView::CSizeableFormView(QWidget* parent) : QWidget(parent) {
    document_ = vqbApp().GetDocument();
    if (document_) document_->AddViewBeingBuilt(this);
}

CSizeableFormView::~CSizeableFormView() {
    // The document may have gone first at shut-down.
    if (document_ && document_ == vqbApp().GetDocument()) document_->RemoveView(this);
}

void CSizeableFormView::SetLayoutMap(QLayout* layout) { useLayout(*this, layout); }

void CSizeableFormView::OnUpdate(CVqbDocView*, long, void*) {}

void CSizeableFormView::OnInitialUpdate() {
    if (document_ && document_ == vqbApp().GetDocument()) document_->ViewBuilt(this);
    // The first update runs while `initialized_` is still false, so an override can tell it from
    // later ones.
    OnUpdate(nullptr, 0, nullptr);
    initialized_ = true;
    QWidget* up = parentWidget();
    while (up && !qobject_cast<CVqbCoreWnd*>(up)) up = up->parentWidget();
    // A form outside such a frame keeps its size.
    if (auto* frame = qobject_cast<CVqbCoreWnd*>(up)) frame->FitToFormUnlessSaved();
}

// A dialog and a data window's form view whose controls follow the window's
// size. A Qt layout stands for the control map: the derived class builds its
// controls in a layout and hands it over; the window cannot be made smaller
// than the layout's minimum. Window libraries derive from both.
#pragma once

#include "host/frame/app/vqb_doc.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QWidget>

class QLayout;

class QEL_EXPORT CSizeableDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSizeableDlg(QWidget* parent = nullptr);
    // Takes the layout of the controls.
    void SetLayoutMap(QLayout* layout);
};

// A form in a data window's frame, on the one document. At its first display
// it shrinks the frame to the form's size unless the window has a saved size
// (CVqbCoreWnd::HasSavedSize).
class QEL_EXPORT CSizeableFormView : public QWidget, public CVqbDocView {
    Q_OBJECT
public:
    explicit CSizeableFormView(QWidget* parent = nullptr);
    ~CSizeableFormView() override;

    void SetLayoutMap(QLayout* layout);
    void OnInitialUpdate() override;
    // The document's announcements; the base ignores them all.
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    // Whether the first layout has been made.
    bool IsInitialized() const { return initialized_; }

private:
    CVqbDoc* document_ = nullptr;
    bool initialized_ = false;
};

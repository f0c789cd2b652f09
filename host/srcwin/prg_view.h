// The program window's view: a source view that follows the program
// counter after every stop and every load.
#pragma once

#include "host/srcwin/src_view.h"

class QEL_EXPORT CPrgView : public CSrcView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CPrgView(QWidget* parent = nullptr);

    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
};

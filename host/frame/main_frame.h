#pragma once

#include "platform/portable_types.h"

#include <QMainWindow>

namespace qel::host {

// The main window of the desktop program.
class QEL_EXPORT MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
};

}  // namespace qel::host

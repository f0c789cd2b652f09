// The register list: three columns (name, value, radix) drawn one whole row
// at a time in the rows' own colours, texts cut with "..." to their column.
#pragma once

#include "host/datawin/register/register_list_model.h"
#include "platform/portable_types.h"

#include <QTreeWidget>

class QEL_EXPORT CRegListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    CRegListCtrl(qel::host::RegisterListModel& model, QWidget* parent = nullptr);

    // Rows rebuilt for the mode; texts rewritten in place.
    void Rebuild();
    void RewriteTexts();
    qel::host::CRegData* RowRegister(int row) const;
    int SelectedRow() const;
    // The radix column's visibility with the width to show it with.
    void ShowRadixColumn(bool shown, int width);

    qel::host::RegisterListModel& Model() { return model_; }

private:
    qel::host::RegisterListModel& model_;
};

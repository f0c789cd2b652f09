// A tree of the loaded program's compilation units with their source files
// under them, as the debugging-information database lists them; the
// source-selection dialog lets the user pick a file from it.
#pragma once

#include "platform/portable_types.h"

#include <QStringList>
#include <QTreeWidget>

#include <cstdint>

class QEL_EXPORT CVqSourceTreeCtl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kUnitImage = 0;
    static constexpr int kSourceImage = 1;
    // The item data: the unit id, for units and their files alike.
    static constexpr int kItemDataRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;

    explicit CVqSourceTreeCtl(QWidget* parent = nullptr);
    ~CVqSourceTreeCtl() override;

    // Appends the units and their files of the loaded program.
    void MakeTree();
    // The first unit whose item data is the value, or null.
    QTreeWidgetItem* FindItemByData(std::uint32_t data) const;
    // Expands the item and gives its first child named so, ignoring case.
    QTreeWidgetItem* FindChildItem(QTreeWidgetItem* item, const QString& name) const;

    // Every text MakeTree inserted, in insertion order.
    const QStringList& Texts() const { return texts_; }

private:
    QTreeWidgetItem* insert(QTreeWidgetItem* parent, const char* text, int image,
                            std::uint32_t data);

    QStringList texts_;
};

/*
 * Builds a two-level tree from the debugging-information database: compilation units at the top,
 * their source files below. MakeTree walks the database and passes each name to insert, which
 * records the text and stores the unit id and image number as item data. The two find methods then
 * work on the finished items, first from an id to its unit, then from the unit to a file by name.
 */
#include "host/frame/controls/vq_source_tree_ctl.h"

#include "core/symbols/native_path.h"
#include "core/api/cppdb.h"
#include "host/frame/app/core_functions.h"

CVqSourceTreeCtl::CVqSourceTreeCtl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
}

CVqSourceTreeCtl::~CVqSourceTreeCtl() = default;

QTreeWidgetItem* CVqSourceTreeCtl::insert(QTreeWidgetItem* parent, const char* text, int image,
                                          std::uint32_t data) {
    // A null text becomes an empty name. The text is copied into a QString, so the caller's buffer
    // need only last for the call.
    const QString name = QString::fromLocal8Bit(text ? text : "");
    texts_.append(name);
    // Giving the parent to the constructor appends the item and leaves its deletion to the tree.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, name);
    item->setData(0, kItemDataRole, data);
    item->setData(0, kImageRole, image);
    return item;
}

void CVqSourceTreeCtl::MakeTree() {
    // The function is looked up by name at run time; without it, or without a database, the tree
    // stays as it was.
    const auto getDatabase = reinterpret_cast<decltype(&GetCppDB)>(
        qel::host::findCoreEntryPoint("GetCppDB"));
    CCppDB* database = getDatabase ? getDatabase() : nullptr;
    if (!database) return;
    std::uint32_t unit = 0;
    const char* unitName = nullptr;
    for (bool more = database->GetFirstCompUnit(&unit, &unitName); more;
         more = database->GetNextCompUnit(&unit, &unitName)) {
        QTreeWidgetItem* top =
            insert(nullptr, qel::core::toNativePath(unitName ? unitName : "").c_str(), kUnitImage, unit);
        const char* source = nullptr;
        // GetNextSrcName takes no unit, so it continues the walk that GetFirstSrcName began; the
        // files of one unit are finished before the next unit is fetched.
        for (bool file = database->GetFirstSrcName(unit, &source); file;
             file = database->GetNextSrcName(&source))
            insert(top, qel::core::toNativePath(source ? source : "").c_str(), kSourceImage, unit);
    }
}

QTreeWidgetItem* CVqSourceTreeCtl::FindItemByData(std::uint32_t data) const {
    // Files carry the id of their unit too, so only top-level items are searched.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->data(0, kItemDataRole).toUInt() == data) return item;
    }
    return nullptr;
}

QTreeWidgetItem* CVqSourceTreeCtl::FindChildItem(QTreeWidgetItem* item, const QString& name) const {
    // Accepting null lets a failed FindItemByData result be passed straight in.
    if (!item) return nullptr;
    // The item is expanded even when no child matches.
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) return item->child(i);
    }
    return nullptr;
}

/*
 * Builds the version box: two labels with texts asked from the core by entry point name, and a
 * list with one row per module. The rows are collected once, in the constructor, so modules loaded
 * later don't appear in an open dialog. collectRows is static and needs no dialog to produce the
 * same rows.
 */
#include "host/frame/dialogs/version_dlg.h"

#include "core/api/in1.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <dlfcn.h>

namespace {

QString coreText(const char* name) {
    using Text = const char* (*)();
    // The entry point is looked up at run time, so a core without it leaves an empty label instead
    // of stopping the dialog.
    const auto text = reinterpret_cast<Text>(qel::host::findCoreEntryPoint(name));
    const char* value = text ? text() : nullptr;
    return QString::fromLocal8Bit(value ? value : "").trimmed();
}

// The framework library: the host program's own code beside its executable.
void* frameworkHandle() {
    Dl_info info{};
    // Finds the library by the address of a function inside it, so its file name need not be known
    // here.
    if (!dladdr(reinterpret_cast<void*>(&QelModuleVersion), &info) || !info.dli_fname) return nullptr;
    // RTLD_NOLOAD maps nothing new, but a handle it returns still counts as a reference that the
    // caller must close.
    return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}

}  // namespace

qel::host::VersionRows CVersionDlg::collectRows(const std::filesystem::path& definitionFile,
                                                const std::vector<void*>& addIns) {
    qel::host::VersionRows rows;
    void* program = dlopen(nullptr, RTLD_LAZY);
    rows.addModule(program);
    void* framework = frameworkHandle();
    rows.addModule(framework);
    // The rows hold the path and version as their own strings, so the reference can go now.
    if (framework) dlclose(framework);
    const CVqbCoreApp& app = vqbApp();
    // A library that is not loaded has no handle and adds nothing.
    for (void* module : {app.GetVqbDllInstance(), app.GetParlexDllInstance(),
                         app.GetVqbGuiDllInstance(), app.GetYBEngineDllInstance()})
        rows.addModule(module);
    for (void* addIn : addIns) rows.addModule(addIn);
    // Comes last: a file already listed as a loaded module keeps its earlier row, because a
    // repeated path is dropped.
    rows.addOtherFiles(definitionFile, AfxGetModuleDirectory());
    return rows;
}

CVersionDlg::CVersionDlg(const std::filesystem::path& definitionFile, std::vector<void*> addIns,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Version"));
    auto* layout = new QVBoxLayout(this);
    debugger_ = new QLabel(coreText("IN1_Get_VQVersion"), this);
    firmware_ = new QLabel(coreText("IN1_Get_FwVersion"), this);
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({QStringLiteral("Module"), QStringLiteral("Version")});
    const qel::host::VersionRows rows = collectRows(definitionFile, addIns);
    for (const qel::host::ModuleRow& row : rows.rows()) {
        list_->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromStdString(row.path), QString::fromStdString(row.version)}));
    }
    list_->resizeColumnToContents(0);
    list_->header()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(debugger_);
    layout->addWidget(firmware_);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(640, 360);
}

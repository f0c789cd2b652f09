/*
 * Builds the breakpoint form and turns its buttons, list keys, double clicks and dropped files
 * into calls on the core's function table. The model holds the rows, the selection and the input
 * mode, and the list and the enabled states are drawn from it. A change therefore goes to the core
 * first, then through rebuildList, which reads the rows back, and last through updateButtons. The
 * table's functions may be null and are tested before they are called; a breakpoint call succeeds
 * only with 1.
 */
#include "host/srcwin/sw_break_form.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/rundialogs/src_select_dlg.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/dropped_files.h"
#include "host/frame/views/fixed_font.h"
#include "host/srcwin/break_table.h"
#include "platform/ui/ui_services.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Constructed during static initialization, so nothing here calls it. It hands over the
// meta-objects of both classes, whose constructors are Q_INVOKABLE and so can be run through them.
const qel::host::BuiltInWindowRegistration swBreakWindowRegistration{
    {41211, 352, &CSWBreakFormWnd::staticMetaObject, &CSWBreakFormView::staticMetaObject}};

namespace b = qel::host::break_button;
using qel::host::BreakAction;
using qel::host::BreakKey;
using Mode = qel::host::BreakListModel::Mode;

// These ids share one number space with the break_button ids: controls_ is keyed by both and
// OnCommand switches on both, so a new id must differ from all of them.
constexpr int kHelpButton = 1215;
constexpr int kLoadButton = 1179;
constexpr int kSaveButton = 1178;
constexpr int kBreakList = 271;
constexpr std::uint32_t kHelpTopic = 1130;
constexpr int kAddressDigitsQuery = 264;
constexpr int kMaxExpression = 255;
const char* const kFilter = "S/W Break Point Files (*.brk)|*.brk||";

// Falls back to 6 when the core lacks the function. The view asks once, while constructing its
// model, so a later change in the core does not reach the model through here.
int addressDigits() {
    const auto& core = qel::host::coreFunctions();
    return core.IN1_Get_mcu_info ? core.IN1_Get_mcu_info(kAddressDigitsQuery) : 6;
}

// The counterpart of the fromLocal8Bit calls below, so a path from the file dialog goes back to
// the encoding it came in.
std::string local(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

CSWBreakFormWnd::CSWBreakFormWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("Software Break Window");
    m_strTitle = QStringLiteral("Software Break Window");
    m_dwHelpTopic = kHelpTopic;
    setWindowTitle(m_strTitle);
}

CSWBreakFormView::CSWBreakFormView(QWidget* parent) : CSizeableFormView(parent), model_(addressDigits()) {
    buildForm();
}

void CSWBreakFormView::buildForm() {
    const auto button = [this](int id, const char* text) {
        auto* made = new QPushButton(QString::fromLatin1(text), this);
        // An auto-default button would answer the Enter key if the form sat in a dialog.
        made->setAutoDefault(false);
        controls_[id] = made;
        // The id is captured by value because the handler outlives this call.
        connect(made, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        return made;
    };
    auto* top = new QHBoxLayout;
    auto* files = new QVBoxLayout;
    files->addWidget(button(kLoadButton, "Load..."));
    files->addSpacing(4);
    files->addWidget(button(kSaveButton, "Save..."));
    files->addStretch();
    top->addLayout(files);
    top->addSpacing(7);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(7);
    fields->setVerticalSpacing(4);
    addressMode_ = new QRadioButton(QStringLiteral("Address:"), this);
    fileMode_ = new QRadioButton(QStringLiteral("Filename:"), this);
    lineLabel_ = new QLabel(QStringLiteral("Line:"), this);
    addressBox_ = new CVqComboBox(CVqComboBox::kCreated, this);
    addressBox_->lineEdit()->setMaxLength(kMaxExpression);
    addressBox_->setMinimumContentsLength(12);
    fileEdit_ = new QLineEdit(this);
    lineEdit_ = new QLineEdit(this);
    lineEdit_->setMaxLength(kMaxExpression);
    lineEdit_->setMaximumWidth(fontMetrics().averageCharWidth() * 12);
    fields->addWidget(addressMode_, 0, 0);
    fields->addWidget(addressBox_, 0, 1);
    fields->addWidget(fileMode_, 1, 0);
    fields->addWidget(fileEdit_, 1, 1);
    fields->addWidget(lineLabel_, 2, 0, Qt::AlignRight);
    fields->addWidget(lineEdit_, 2, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);
    top->addLayout(fields, 1);
    controls_[b::kAddressMode] = addressMode_;
    controls_[b::kFileMode] = fileMode_;
    controls_[b::kLineLabel] = lineLabel_;
    controls_[b::kAddressCombo] = addressBox_;
    controls_[b::kFileEdit] = fileEdit_;
    controls_[b::kLineEdit] = lineEdit_;
    // clicked comes from the user and not from setChecked, so the setChecked calls in setMode and
    // examineProgram do not lead back here.
    connect(addressMode_, &QRadioButton::clicked, this, [this] { setMode(Mode::Address); });
    connect(fileMode_, &QRadioButton::clicked, this, [this] { setMode(Mode::FileAndLine); });

    auto* actions = new QHBoxLayout;
    actions->setSpacing(1);
    actions->addStretch();
    // Only the first entry spells out std::pair: the loop takes its element type from that one,
    // and the braced entries convert to it.
    for (const auto& [id, text] : {std::pair{kHelpButton, "Help"}, {b::kAdd, "Add"}, {b::kRefer, "Refer"},
                                   {b::kClose, "Close"}})
        actions->addWidget(button(id, text));

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    list_ = new QListWidget(this);
    list_->setFont(qel::host::fixedPitchFont());
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter sees key presses before the list does, which lets the model decide what they do.
    list_->installEventFilter(this);
    controls_[kBreakList] = list_;
    // Also runs when code moves the current row, unless the list's signals are blocked; row is -1
    // when no row is current.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        model_.select(row);
        updateButtons();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { perform(model_.doubleClick(list_->row(item))); });

    auto* rows = new QHBoxLayout;
    rows->setSpacing(1);
    for (const auto& [id, text] : {std::pair{b::kDel, "Del"}, {b::kDelAll, "Del All"}, {b::kEnable, "Enable"},
                                   {b::kAllEnable, "All Enable"}, {b::kDisable, "Disable"},
                                   {b::kAllDisable, "All Disable"}, {b::kView, "View"}})
        rows->addWidget(button(id, text));
    rows->addStretch();

    auto* form = new QVBoxLayout;
    form->setContentsMargins(7, 7, 7, 7);
    form->setSpacing(7);
    form->addLayout(top);
    form->addLayout(actions);
    form->addWidget(separator);
    form->addWidget(new QLabel(QStringLiteral("S/W Break Point:"), this));
    form->addWidget(list_, 1);
    form->addLayout(rows);
    SetLayoutMap(form);
    // This marks the radio without telling the model. OnInitialUpdate later sets both radios from
    // the model's own mode.
    addressMode_->setChecked(true);
}

QWidget* CSWBreakFormView::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// The buttons come last because their state is asked of the model, which the two steps before have
// just filled.
void CSWBreakFormView::OnInitialUpdate() {
    CSizeableFormView::OnInitialUpdate();
    examineProgram();
    rebuildList();
    updateButtons();
}

// Only a result of 1 counts as having source lines; a missing function or any other number counts
// as none. The radios are then set from the model's mode, not from what they showed before.
void CSWBreakFormView::examineProgram() {
    const auto& core = qel::host::coreFunctions();
    model_.setSourceLines(core.LOAD_ChkSrcInfo && core.LOAD_ChkSrcInfo() == 1);
    addressMode_->setChecked(model_.mode() == Mode::Address);
    fileMode_->setChecked(model_.mode() == Mode::FileAndLine);
    // Kept because refilling or clearing the box would lose what the user had typed; it is put
    // back whether or not the labels could be listed.
    const QString typed = addressBox_->currentText();
    if (addressBox_->MakeList(CVqComboBox::kLabels, 0) != 1) {
        addressBox_->clear();
        addressBox_->setCurrentIndex(-1);
    }
    addressBox_->setEditText(typed);
}

// Hints other than these two return before the buttons are refreshed or the form repainted. The
// rows are read again only for kBreaksChanged.
void CSWBreakFormView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (hint == kProgramLoaded) {
        examineProgram();
        // The breakpoints stay listed for the new program, switched off.
        const auto& core = qel::host::coreFunctions();
        if (core.IN1_All_Disable_BP && core.IN1_All_Disable_BP() != 1) ERR_DispErrMsg();
    } else if (hint == kBreaksChanged) {
        rebuildList();
    } else {
        return;
    }
    updateButtons();
    repaint();
}

void CSWBreakFormView::rebuildList() {
    // Selection and scroll position are taken before the rows are replaced. The selection is kept
    // by row number, not by address, so after a deletion the following breakpoint moves into it.
    const int keep = model_.selected();
    const int scroll = list_->verticalScrollBar()->value();
    model_.setRows(qel::host::readBreakRows());
    // Without this, clear() and setCurrentRow() would run the currentRowChanged handler and
    // overwrite the model's selection midway. It also keeps that handler from refreshing the
    // buttons, so callers must call updateButtons themselves.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (std::size_t row = 0; row < model_.rows().size(); ++row)
        list_->addItem(QString::fromLocal8Bit(model_.rowText(row).c_str()));
    // A selection past the end moves to the last row: with row 2 of three deleted, two rows remain
    // and 2 becomes 1. An empty table gives -1, no selection. The cast to int matters, since an
    // unsigned comparison would treat a kept -1 as a huge row.
    model_.select(keep >= static_cast<int>(model_.rows().size()) ? static_cast<int>(model_.rows().size()) - 1
                                                                 : keep);
    list_->setCurrentRow(model_.selected());
    // Set last, because making a row current can scroll the list.
    list_->verticalScrollBar()->setValue(scroll);
}

// Load, Save, Help, Close and the address radio are not in this list, so they stay enabled in
// every state.
void CSWBreakFormView::updateButtons() {
    for (const int id : {b::kAddressCombo, b::kFileEdit, b::kLineEdit, b::kRefer, b::kDelAll, b::kAllEnable,
                         b::kAllDisable, b::kDel, b::kEnable, b::kDisable, b::kView, b::kFileMode,
                         b::kLineLabel, b::kAdd})
        if (QWidget* control = Control(id)) control->setEnabled(model_.enabled(id));
}

// The radios are set from the mode the model reports afterwards, not from the argument, so they
// show what the model settled on.
void CSWBreakFormView::setMode(Mode mode) {
    model_.setMode(mode);
    addressMode_->setChecked(model_.mode() == Mode::Address);
    fileMode_->setChecked(model_.mode() == Mode::FileAndLine);
    updateButtons();
}

// Needs a selected row: -1 would become a huge index and at() would throw. perform and view test
// for it first.
std::uint32_t CSWBreakFormView::selectedAddress() const {
    return model_.rows().at(static_cast<std::size_t>(model_.selected())).address;
}

// Carries out what the model chose for a key, a double click or a button on the selected row. With
// no action or no row it only refreshes the buttons.
void CSWBreakFormView::perform(BreakAction action) {
    // The model may have moved its selection while choosing the action, so the list has to follow
    // before anything else happens.
    list_->setCurrentRow(model_.selected());
    if (action == BreakAction::None || model_.selected() < 0) {
        updateButtons();
        return;
    }
    const auto& core = qel::host::coreFunctions();
    const std::uint32_t address = selectedAddress();
    int result = 1;
    switch (action) {
    // A missing function gives 0 here and so shows the error message, unlike the commands for all
    // breakpoints, which skip a missing function silently.
    case BreakAction::Enable: result = core.IN1_Set_BP ? core.IN1_Set_BP(address) : 0; break;
    case BreakAction::Disable: result = core.IN1_Disable_BP ? core.IN1_Disable_BP(address) : 0; break;
    case BreakAction::Delete: result = core.IN1_Reset_BP ? core.IN1_Reset_BP(address) : 0; break;
    case BreakAction::None: break;
    }
    if (result != 1) ERR_DispErrMsg();
    // The core announces the change; a core that did not is read here.
    rebuildList();
    updateButtons();
}

// Cases that break go on to reread the rows and refresh the buttons. Those that return need
// neither: perform does both itself, and help changes nothing.
void CSWBreakFormView::OnCommand(int id) {
    const auto& core = qel::host::coreFunctions();
    const auto all = [](std::int32_t (*call)()) {
        if (call && call() != 1) ERR_DispErrMsg();
    };
    switch (id) {
    case b::kAdd: add(); break;
    case b::kRefer: refer(); break;
    case b::kClose:
        // Climbs to the nearest enclosing CVqbCoreWnd and returns straight after closing it, so
        // neither the loop nor the refresh below touches a window that closing may have destroyed.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (auto* frame = qobject_cast<CVqbCoreWnd*>(up)) {
                frame->close();
                return;
            }
        return;
    case b::kDel: perform(model_.selected() >= 0 ? BreakAction::Delete : BreakAction::None); return;
    case b::kDelAll: deleteAll(); break;
    case b::kEnable: perform(model_.selected() >= 0 ? BreakAction::Enable : BreakAction::None); return;
    case b::kDisable: perform(model_.selected() >= 0 ? BreakAction::Disable : BreakAction::None); return;
    case b::kAllEnable: all(core.IN1_All_Enable_BP); break;
    case b::kAllDisable: all(core.IN1_All_Disable_BP); break;
    case b::kView: view(); break;
    case kLoadButton: load(); break;
    case kSaveButton: save(); break;
    case kHelpButton: qel::ui::uiServices().showHelp(static_cast<int>(kHelpTopic)); return;
    default: return;
    }
    rebuildList();
    updateButtons();
}

// After a failure the fields stay as typed, ready to be corrected. After a success the address and
// line are emptied but the file name stays, so another line of the same file can be added.
// OnCommand rereads the rows.
void CSWBreakFormView::add() {
    const int result = model_.mode() == Mode::Address
                           ? qel::host::addBreakAtAddress(addressBox_->currentText().toStdString())
                           : qel::host::addBreakAtLine(local(fileEdit_->text()), lineEdit_->text().toStdString());
    if (result != 1) {
        ERR_DispErrMsg();
        return;
    }
    addressBox_->setEditText(QString());
    lineEdit_->clear();
}

void CSWBreakFormView::deleteAll() {
    const auto answer = qel::ui::uiServices().messageBox("Do you really delete all?", "Delete All",
                                                         qel::ui::Buttons::OkCancel, qel::ui::Icon::Warning);
    if (answer != qel::ui::Answer::Ok) return;
    const auto& core = qel::host::coreFunctions();
    if (core.IN1_All_Reset_BP && core.IN1_All_Reset_BP() != 1) ERR_DispErrMsg();
}

void CSWBreakFormView::view() {
    if (model_.selected() < 0) return;
    const int row = model_.selected();
    // Row and scroll position are saved and put back around the call, so the user's place holds
    // even if showing the source disturbs the list.
    const int scroll = list_->verticalScrollBar()->value();
    qel::host::showBreakSource(selectedAddress());
    model_.select(row);
    list_->setCurrentRow(row);
    list_->verticalScrollBar()->setValue(scroll);
}

// Only fills in the file name; the breakpoint is set when Add is pressed.
void CSWBreakFormView::refer() {
    CSrcSelectDlg select(this);
    if (select.exec() == QDialog::Accepted) fileEdit_->setText(select.FileName());
}

void CSWBreakFormView::load() {
    const auto chosen = vqbApp().Prompt().openFile({"Load S/W Break Point", kFilter, "", ""});
    if (chosen) loadFile(QString::fromLocal8Bit(chosen->c_str()));
}

// Shared by the Load button and dropped files. It does not refresh the list, so both callers do
// that afterwards.
void CSWBreakFormView::loadFile(const QString& path) {
    if (qel::host::loadBreakFile(local(path)) != 1) ERR_DispErrMsg();
}

void CSWBreakFormView::save() {
    const auto chosen = vqbApp().Prompt().saveFile({"Save S/W Break Point", kFilter, "", ""});
    if (!chosen) return;
    // Only the last path component is examined: "dir.v2/bp" becomes "dir.v2/bp.brk", while
    // "bp.txt" keeps its extension.
    std::string name = *chosen;
    // The file dialog's default extension.
    if (std::filesystem::path(name).extension().empty()) name += ".brk";
    qel::host::saveBreakFile(name);
}

bool CSWBreakFormView::event(QEvent* event) {
    if (event->type() == qel::host::DropFilesEvent::kType) {
        const auto* dropped = static_cast<qel::host::DropFilesEvent*>(event);
        // Only the first dropped file is loaded. A drop bypasses OnCommand, so the refresh is done
        // here; an empty drop is still consumed.
        if (!dropped->files().isEmpty()) {
            loadFile(dropped->files().front());
            rebuildList();
            updateButtons();
        }
        return true;
    }
    return CSizeableFormView::event(event);
}

bool CSWBreakFormView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_ || event->type() != QEvent::KeyPress) return CSizeableFormView::eventFilter(watched, event);
    static const std::map<int, BreakKey> keys{
        {Qt::Key_Space, BreakKey::Space}, {Qt::Key_Delete, BreakKey::Delete}, {Qt::Key_PageUp, BreakKey::PageUp},
        {Qt::Key_PageDown, BreakKey::PageDown}, {Qt::Key_Home, BreakKey::Home}, {Qt::Key_End, BreakKey::End},
        {Qt::Key_Up, BreakKey::Up}, {Qt::Key_Left, BreakKey::Left}, {Qt::Key_Down, BreakKey::Down},
        {Qt::Key_Right, BreakKey::Right}};
    // Modifiers are not looked at, so Shift+Delete acts as Delete does.
    const auto found = keys.find(static_cast<QKeyEvent*>(event)->key());
    if (found == keys.end()) return false;
    perform(model_.key(found->second));
    // Consuming the key stops the list from also moving its own selection; unmapped keys returned
    // false above and reach it as usual.
    return true;
}

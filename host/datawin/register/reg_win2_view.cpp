/*
 * Hosts the register list and the bit fields of the flag registers, each field as a name button
 * with a value label. OnInitialUpdate loads the definition, creates the controls and then applies
 * the stored settings; until the load succeeds, created_ is false and update hints and saving are
 * ignored. Afterwards OnCommand changes the model, refresh rereads the values, and Relayout places
 * the controls in rectangles computed by the model. buttons_, values_ and the layout's field
 * rectangles are matched by index, so their order must stay the same. Settings are written once,
 * at the frame's close or in the destructor.
 */
#include "host/datawin/register/reg_win2_view.h"

#include "host/datawin/register/reg_list_ctrl.h"
#include "host/datawin/register/reg_wnd2.h"
#include "host/datawin/register/register_column_widths.h"
#include "host/datawin/register/register_font_setting.h"
#include "host/datawin/register/set_value_dlg.h"
#include "host/datawin/window_settings.h"
#include "host/frame/views/screen_limit.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/title_width.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/settings/private_profile.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QStyle>

#include <cstdio>
#include <optional>

using qel::host::coreFunctions;
namespace reg_cmd = qel::host::register_command;

namespace {
// The first view made while none is current takes this place, and a later one does not replace it.
// When the holder is destroyed it becomes null, even if another view still exists, until a new
// view is constructed.
CRegWin2View* g_current = nullptr;
// Built on first use, so it is ready even for a call made during static initialisation. Empty
// means that new views take standardDialogErrors().
std::optional<qel::host::DialogErrors>& errorForms() {
    static std::optional<qel::host::DialogErrors> forms;
    return forms;
}
const QString kSection = QStringLiteral("RegisterWindow");
// The core's capability query: bit fields may be written while running.
constexpr std::int32_t kWriteWhileRunningQuery = 1022;

// The colours hold red in the lowest byte, while a style sheet wants red first, so the bytes are
// written from low to high: 0x0000FF becomes "#ff0000". The padding to two digits keeps a byte
// such as 0x0A from shortening the colour.
QString colourSheet(std::uint32_t text, std::uint32_t background) {
    const auto css = [](std::uint32_t bgr) {
        return QStringLiteral("#%1%2%3")
            .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
    };
    return QStringLiteral("color: %1; background-color: %2;").arg(css(text), css(background));
}

// Walks up from the parent to the nearest enclosing frame. The result is null for a view outside a
// frame, so callers have to test it.
CVqbCoreWnd* frameOf(QWidget* view) {
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
        if (auto* frame = qobject_cast<CVqbCoreWnd*>(up)) return frame;
    return nullptr;
}
}  // namespace

// The field is a plain pointer into the model's flag register and is not owned. Without a focus
// policy, a click leaves the keyboard focus where it was, so Enter can go on reaching the list.
CRegButton::CRegButton(qel::host::CFlagData* field, QWidget* parent) : QPushButton(parent), field_(field) {
    setText(QString::fromStdString(field->Name()));
    setFocusPolicy(Qt::NoFocus);
}

CColorStatic::CColorStatic(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    apply();
}

void CColorStatic::SetTextColor(std::uint32_t bgr) {
    text_ = bgr;
    apply();
}

void CColorStatic::SetBkColor(std::uint32_t bgr) {
    background_ = bgr;
    apply();
}

// A new style sheet replaces the earlier one completely, so both colours are written even when
// just one has changed.
void CColorStatic::apply() { setStyleSheet(colourSheet(text_, background_)); }

// The constructor copies the forms into errors_, so views that already exist keep the ones they
// were made with.
void CRegWin2View::SetDialogErrors(qel::host::DialogErrors errors) { errorForms() = std::move(errors); }

CRegWin2View::CRegWin2View(QWidget* parent)
    : CCoreView(parent), errors_(errorForms() ? *errorForms() : qel::host::standardDialogErrors()) {
    qel::host::RegisterAccess access;
    access.core = &coreFunctions();
    access.errors = errors_;
    // Lets the model ask for a number through the dialog. A cancelled dialog gives nullopt, which
    // keeps it distinct from an entered 0.
    access.askValue = [this](const std::string& name, const std::string& text, std::uint32_t value)
        -> std::optional<std::uint32_t> {
        CSetValueDlg dialog(this);
        dialog.m_strName = name;
        dialog.m_strValue = text;
        dialog.m_nRadix = 10;
        dialog.m_nValue = value;
        if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
        return dialog.m_nValue;
    };
    // The list keeps a reference to the model and therefore can only be made after it.
    model_ = std::make_unique<qel::host::RegisterListModel>(std::move(access));
    model_->setTitleHandler([this](const std::string& title) { setTitle(title); });
    list_ = new CRegListCtrl(*model_, viewport());
    // Key presses arrive at the list itself but context menu events at its viewport, so the filter
    // has to sit on both.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { EditRow(list_->indexOfTopLevelItem(item)); });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!g_current) g_current = this;
}

CRegWin2View::~CRegWin2View() {
    // Does nothing if the frame's close has already saved. When the view goes as a child of a
    // frame under destruction, frameOf no longer recognises that frame, and everything except the
    // window size is saved.
    saveOnClose();
    if (g_current == this) g_current = nullptr;
}

CRegWin2View* CRegWin2View::Current() { return g_current; }

void CRegWin2View::setTitle(const std::string& title) {
    if (CVqbCoreWnd* frame = frameOf(this)) frame->setWindowTitle(QString::fromStdString(title));
}

void CRegWin2View::OnInitialUpdate() {
    CCoreView::OnInitialUpdate();
    const qel::settings::PrivateProfile profile(vqbApp().ProfilePath());
    const std::filesystem::path file = qel::host::RegisterDefinitionFile(
        vqbApp().ProgramFolder(), profile.getString("RegisterWindow", "RDFNAME"), vqbApp().ApplicationName());
    if (!model_->LoadDefinitionFile(file)) {
        // The definition is the window: without it the frame goes.
        if (CVqbCoreWnd* frame = frameOf(this)) delete frame;
        // The view is a child of the frame and has been destroyed with it, so no member may be
        // touched from here on.
        return;
    }
    // Set before the sizing below, because contentFrameSize relies on sizeHint, which answers with
    // the base class's size until this is true.
    created_ = true;
    list_->Rebuild();
    for (qel::host::CFlagReg* flags : model_->FlagRegisters()) {
        for (int i = 0; i < flags->FieldCount(); ++i) {
            qel::host::CFlagData* field = &flags->Field(i);
            auto* button = new CRegButton(field, viewport());
            connect(button, &QPushButton::clicked, this, [this, button] { ClickField(button); });
            auto* value = new CColorStatic(viewport());
            value->setText(QString::fromStdString(field->ValueText()));
            buttons_.push_back(button);
            values_.push_back(value);
        }
    }
    CVqbCoreWnd* frame = frameOf(this);
    // Lets eventFilter see the frame's close while its size can still be read.
    if (frame) frame->installEventFilter(this);
    // The window keeps its settings in its kind's section, also when it is
    // reopened at start-up: its resume entry holds only the frame's place.
    section_ = kSection;
    const auto font = qel::host::parseRegisterFont(profile.getString(section_.toStdString(), "Font"));
    applyFont(font ? *font : qel::host::globalDisplayFont());
    // Both commands toggle, so they are sent only for a nonzero setting; sending one twice would
    // undo it. The controls must exist by now, since the flag command hides them.
    if (profile.getInt(section_.toStdString(), "HideFLAGs", 0)) OnCommand(reg_cmd::kHideFlags);
    if (profile.getInt(section_.toStdString(), "HideRadix", 0)) OnCommand(reg_cmd::kHideRadix);
    if (const auto widths =
            qel::host::parseRegisterColumnWidths(profile.getString(section_.toStdString(), "ColumnWidth"))) {
        for (int column = 0; column < 3; ++column) list_->setColumnWidth(column, (*widths)[std::size_t(column)]);
        // The HideRadix command above may have handed the model the column's default width, so the
        // stored one has to be set after it.
        model_->SetRememberedRadixWidth((*widths)[2]);
    } else {
        const QFontMetrics metrics(list_->font());
        int name = 0, value = 0;
        for (const auto& reg : model_->Registers()) {
            name = std::max(name, metrics.horizontalAdvance(QString::fromStdString(reg->Name())));
            value = std::max(value, metrics.horizontalAdvance(QString::fromStdString(reg->GetValueText())));
        }
        // Never narrower than the column's heading.
        const int fitting[3] = {name + 12, value + 12, metrics.horizontalAdvance(QStringLiteral("HEX")) + 12};
        for (int column = 0; column < 3; ++column)
            list_->setColumnWidth(column, std::max(fitting[column], list_->header()->sectionSizeHint(column)));
    }
    if (frame) {
        int size[2] = {0, 0};
        const std::string window = profile.getString(section_.toStdString(), "WindowSize");
        // Both numbers must be readable and positive. An absent entry, "640" or "640,0" all lead
        // to the size worked out from the content, which by now reflects the font and column
        // widths set above.
        if (std::sscanf(window.c_str(), "%d,%d", &size[0], &size[1]) != 2 || size[0] <= 0 || size[1] <= 0) {
            const QSize wanted = contentFrameSize(*frame);
            size[0] = wanted.width();
            size[1] = wanted.height();
        }
        const QRect normal = frame->NormalRect().isValid() ? frame->NormalRect() : frame->geometry();
        // Negative positions are raised to 0 before the screen limit is applied: a frame at -8,30
        // goes in as 0,30.
        frame->setGeometry(
            qel::host::limitToPrimaryScreen(std::max(0, normal.left()), std::max(0, normal.top()), size[0], size[1]));
        frame->raise();
    }
    refresh();
    // The mode is known only once the definition is loaded, so the menu's mode entries cannot be
    // added earlier.
    CRegWnd2::InsertModeItems(model_->Mode());
}

// applyFont gives list and buttons the same font, so the list's can stand in when the definition
// has no bit fields.
QFontMetrics CRegWin2View::fieldMetrics() const {
    return QFontMetrics(buttons_.empty() ? list_->font() : buttons_.front()->font());
}

QSize CRegWin2View::sizeHint() const {
    if (!created_) return CCoreView::sizeHint();
    const int listFrame = 2 * list_->frameWidth();
    // Room for a vertical scroll bar, so the columns stay whole when the
    // rows do not fit.
    int width = listFrame + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    for (int column = 0; column < list_->columnCount(); ++column)
        if (!list_->isColumnHidden(column)) width += list_->columnWidth(column);
    const int rows = list_->topLevelItemCount();
    // One row's height serves for all because the list uses uniform row heights. The test for zero
    // rows is needed since sizeHintForRow gives -1 for a row that does not exist. Twenty rows of
    // 18 pixels add 360 to the header and the list's frame.
    int height = listFrame + list_->header()->sizeHint().height() + (rows > 0 ? rows * list_->sizeHintForRow(0) : 0);
    const QFontMetrics metrics = fieldMetrics();
    // Only areaHeight is used here, for the width just computed; the rectangles of this layout are
    // dropped, so a height of 0 will do.
    height += model_->Layout(width, 0, metrics.maxWidth(), metrics.height()).areaHeight;
    return QSize(width + 2 * frameWidth(), height + 2 * frameWidth());
}

QSize CRegWin2View::contentFrameSize(const CVqbCoreWnd& frame) {
    // The frame's own hint follows the view's once its layouts forget the
    // empty view they were first asked about.
    updateGeometry();
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (up->layout()) up->layout()->invalidate();
        if (up == &frame) break;
    }
    // The title may widen the hint, but the window area is applied afterwards and has the last
    // word: a hint of 300 with a title needing 340 gives 340, or 320 in an area 320 wide.
    QSize wanted = frame.sizeHint().expandedTo(QSize(qel::host::titleFitWidth(frame), 0));
    if (const QMdiArea* area = frame.mdiArea()) {
        const QSize room = area->viewport()->size();
        if (!room.isEmpty()) wanted = wanted.boundedTo(room);
    }
    return wanted;
}

// Reads the registers before any text is written, as both the list and the labels show what the
// model holds. No rows are added or removed, so the selection survives.
void CRegWin2View::refresh() {
    model_->ReadRegisters();
    list_->RewriteTexts();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const qel::host::CFlagData& field = *buttons_[i]->Field();
        values_[i]->setText(QString::fromStdString(field.ValueText()));
        values_[i]->SetTextColor(field.ValueColour());
    }
}

// Hints 1002 to 1008 and 1010 reread the registers, while 1009 is left out and does nothing. Hint
// 1200 puts the global font in place of the window's own, and that font is then also the one
// saved.
void CRegWin2View::OnUpdate(CVqbDocView*, long hint, void*) {
    if (!created_) return;
    if ((hint >= 1002 && hint <= 1008) || hint == 1010) {
        refresh();
    } else if (hint == 1200) {
        applyFont(qel::host::globalDisplayFont());
    }
}

void CRegWin2View::OnDraw(QPainter*) {}

// Both the call's result and the reported state have to agree; if the query does not return 1, the
// target counts as not running.
bool CRegWin2View::targetRunning() const {
    std::int32_t state = 0;
    return VQB_Check_run(&state, 0) == 1 && state == qel::host::kTargetRunning;
}

// Ignores a row without a register and rings instead of opening the dialog while the target runs.
void CRegWin2View::EditRow(int row) {
    qel::host::CRegData* reg = list_->RowRegister(row);
    if (!reg) return;
    if (targetRunning()) {
        errors_.ring();
        return;
    }
    CSetValueDlg dialog(this);
    dialog.m_strName = reg->Name();
    // A flag register is edited as its bits.
    const bool flags = dynamic_cast<qel::host::CFlagReg*>(reg) != nullptr;
    if (flags) {
        // A temporary register with radix 2 produces the bit text, so the radix of the register in
        // the list stays untouched.
        qel::host::CRegData bits(reg->Number(), reg->Name(), reg->Digits());
        bits.SetRadix(2);
        bits.SetValue(reg->Value());
        dialog.m_strValue = bits.GetValueText();
    } else {
        dialog.m_strValue = reg->GetValueText();
    }
    dialog.m_nRadix = reg->Radix();
    dialog.m_nValue = reg->Value();
    if (dialog.DoModal() != QDialog::Accepted) return;
    // A refused write leaves radix and texts as they were. The radix chosen in the dialog is taken
    // over only after a successful write, and not for a flag register.
    if (!reg->WriteValue(dialog.m_nValue)) return;
    if (!flags) reg->SetRadix(dialog.m_nRadix);
    list_->RewriteTexts();
}

void CRegWin2View::ClickField(CRegButton* button) {
    // The core may not provide this function; then the answer counts as no, and a click while the
    // target runs only rings.
    const bool anyTime = coreFunctions().IN1_Get_service_info &&
                         coreFunctions().IN1_Get_service_info(kWriteWhileRunningQuery) != 0;
    if (targetRunning() && !anyTime) {
        errors_.ring();
        return;
    }
    button->Field()->Click();
}

// Cases that leave the switch with break can change which rows the model has and need the Rebuild
// at the end. The others return after doing their own update, because a rebuild clears the
// selection that the radix commands depend on.
void CRegWin2View::OnCommand(std::uint32_t id) {
    switch (id) {
    case reg_cmd::kFont:
        if (const auto choice = qel::host::chooseWindowFont(this, fontDescription_)) applyFont(choice->font);
        return;
    case reg_cmd::kHideRadix: {
        // The width is read before the column is hidden, since a hidden column reports 0. The
        // model returns the width to use when the column is shown again.
        const int width = model_->ToggleRadix(list_->columnWidth(2));
        list_->ShowRadixColumn(!model_->HideRadix(), width);
        list_->RewriteTexts();
        return;
    }
    case reg_cmd::kHideFlags:
        model_->ToggleFlags();
        // Everything is hidden first; if the flags are now to be seen, Relayout shows the controls
        // that have a rectangle, otherwise it stops after placing the list.
        for (QWidget* control : buttons_) control->hide();
        for (QWidget* control : values_) control->hide();
        list_->Rebuild();
        Relayout();
        return;
    case reg_cmd::kHideDpr: model_->HideDpr(); break;
    case reg_cmd::kBank0: model_->Bank0(); break;
    case reg_cmd::kBank1: model_->Bank1(); break;
    case reg_cmd::kRadixStep:
        model_->RadixStep();
        list_->RewriteTexts();
        return;
    case reg_cmd::kHex:
    case reg_cmd::kDec:
    case reg_cmd::kBin:
        model_->SetRowRadix(list_->SelectedRow(), id == reg_cmd::kHex ? 16 : id == reg_cmd::kDec ? 10 : 2);
        list_->RewriteTexts();
        return;
    default: return;
    }
    list_->Rebuild();
}

bool CRegWin2View::Checked(std::uint32_t id) const { return model_->Checked(id, list_->SelectedRow()); }

QMenu* CRegWin2View::MakeContextMenu(int row) {
    qel::host::CRegData* reg = list_->RowRegister(row);
    if (!reg) return nullptr;
    auto* menu = new QMenu(this);
    const auto add = [this, menu](QMenu* to, std::uint32_t id, const char* text) {
        QAction* action = to->addAction(QString::fromLatin1(text));
        action->setData(id);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        (void)menu;
        return action;
    };
    // Flag registers get no radix entries. For the others the marks follow the row passed in,
    // while the remaining entries are checked through the selected row, which is why eventFilter
    // selects the row before asking for the menu.
    if (!dynamic_cast<qel::host::CFlagReg*>(reg)) {
        add(menu, reg_cmd::kHex, "&Hex")->setChecked(model_->Checked(reg_cmd::kHex, row));
        add(menu, reg_cmd::kDec, "&Dec")->setChecked(model_->Checked(reg_cmd::kDec, row));
        add(menu, reg_cmd::kBin, "&Bin")->setChecked(model_->Checked(reg_cmd::kBin, row));
        menu->addSeparator();
    }
    const int mode = model_->Mode();
    if (mode == 0 || mode == 1) {
        add(menu, reg_cmd::kBank0, "Bank&0")->setChecked(Checked(reg_cmd::kBank0));
        add(menu, reg_cmd::kBank1, "Bank&1")->setChecked(Checked(reg_cmd::kBank1));
        menu->addSeparator();
    } else if (mode == 4 || mode == 5) {
        add(menu, reg_cmd::kHideDpr, "Hide &DPR1-3")->setChecked(Checked(reg_cmd::kHideDpr));
        menu->addSeparator();
    }
    QMenu* layout = menu->addMenu(QStringLiteral("Layout"));
    add(layout, reg_cmd::kHideRadix, "Hide &Radix")->setChecked(Checked(reg_cmd::kHideRadix));
    add(layout, reg_cmd::kHideFlags, "Hide &FLAGs")->setChecked(Checked(reg_cmd::kHideFlags));
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Font..."), this, [this] { OnCommand(reg_cmd::kFont); });
    return menu;
}

bool CRegWin2View::eventFilter(QObject* watched, QEvent* event) {
    // The frame's size is known only until it goes.
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) saveOnClose();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter is consumed only when a row is selected; otherwise it goes on to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list_->SelectedRow() >= 0) {
            EditRow(list_->SelectedRow());
            return true;
        }
    }
    if (watched == list_->viewport() && event->type() == QEvent::ContextMenu) {
        const auto* context = static_cast<QContextMenuEvent*>(event);
        QTreeWidgetItem* item = list_->itemAt(context->pos());
        if (item) {
            // The row the menu is for is the row its commands set, as the
            // Option menu's do.
            list_->setCurrentItem(item);
            if (QMenu* menu = MakeContextMenu(list_->indexOfTopLevelItem(item))) {
                // popup returns at once, so the menu has to delete itself when it closes;
                // otherwise each right click would leave another child on the view.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(context->globalPos());
            }
        }
        // The event is used up even over empty space or when no menu was made, so no other context
        // menu opens.
        return true;
    }
    return CCoreView::eventFilter(watched, event);
}

// Keeps the description for saving and for the font dialog. The row height and the field metrics
// depend on the font, so rows are rebuilt and the controls placed anew.
void CRegWin2View::applyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    const QFont font = qel::host::fontFromDescription(description);
    list_->setFont(font);
    for (QWidget* control : buttons_) control->setFont(font);
    for (QWidget* control : values_) control->setFont(font);
    list_->Rebuild();
    Relayout();
}

void CRegWin2View::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    Relayout();
}

void CRegWin2View::Relayout() {
    // The number of fillers depends on the view's size, so the old ones are deleted and a new set
    // is made on each layout.
    for (QWidget* filler : fillers_) delete filler;
    fillers_.clear();
    const QSize size = viewport()->size();
    const QFontMetrics metrics = fieldMetrics();
    const qel::host::RegisterLayout layout =
        model_->Layout(size.width(), size.height(), metrics.maxWidth(), metrics.height());
    const auto rect = [](const qel::host::RegisterRect& r) { return QRect(r.x, r.y, r.w, r.h); };
    // Comes before the test for hidden flags, because the list needs its place in either case.
    list_->setGeometry(rect(layout.list));
    if (model_->HideFlags()) return;
    for (std::size_t i = 0; i < layout.fields.size() && i < buttons_.size(); ++i) {
        buttons_[i]->setGeometry(rect(layout.fields[i].first));
        values_[i]->setGeometry(rect(layout.fields[i].second));
        buttons_[i]->show();
        values_[i]->show();
    }
    for (const auto& [top, bottom] : layout.fillers) {
        auto* button = new QPushButton(viewport());
        button->setEnabled(false);
        button->setGeometry(rect(top));
        auto* label = new CColorStatic(viewport());
        label->setGeometry(rect(bottom));
        button->show();
        label->show();
        fillers_.push_back(button);
        fillers_.push_back(label);
    }
}

void CRegWin2View::saveOnClose() {
    // The close event and the destructor both lead here, and the first call that gets through does
    // the saving. A view whose definition failed to load must not overwrite the stored settings.
    if (saved_ || !created_ || section_.isEmpty()) return;
    saved_ = true;
    qel::settings::PrivateProfile profile(vqbApp().ProfilePath());
    const std::string section = section_.toStdString();
    profile.putString(section, "Font", qel::host::formatRegisterFont(fontDescription_));
    if (coreFunctions().ENV_Write_PrivateFont2)
        coreFunctions().ENV_Write_PrivateFont2("Resume", "RegisterWindow", fontDescription_, 0);
    if (CVqbCoreWnd* frame = frameOf(this)) {
        const QRect normal = frame->NormalRect().isValid() ? frame->NormalRect() : frame->geometry();
        profile.putString(section, "WindowSize", std::to_string(normal.width()) + "," + std::to_string(normal.height()));
    }
    // A hidden column would report 0, and that would be its width when next shown, so the
    // remembered width is written instead. With widths 120 and 90 and a remembered 60, the entry
    // is "120,90,60".
    const int radix = model_->HideRadix() ? model_->RememberedRadixWidth() : list_->columnWidth(2);
    profile.putString(section, "ColumnWidth",
                      std::to_string(list_->columnWidth(0)) + "," + std::to_string(list_->columnWidth(1)) + "," +
                          std::to_string(radix));
    profile.putInt(section, "HideRadix", model_->HideRadix() ? 1 : 0);
    profile.putInt(section, "HideFLAGs", model_->HideFlags() ? 1 : 0);
}

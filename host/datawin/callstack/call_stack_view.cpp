#include "host/datawin/callstack/call_stack_view.h"

#include "host/frame/commands/qt_prompt_port.h"
#include "host/frame/core_functions.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/vqb_core_app.h"
#include "host/frame/vqb_doc.h"
#include "platform/module/module.h"
#include "targetgui/api/cmd.h"


using qel::host::coreFunctions;

namespace {
CCallStackView* g_current = nullptr;

qel::FontDescription globalFont() {
    qel::FontDescription description = qel::host::defaultViewFont();
    if (coreFunctions().ENV_Read_Font) {
        std::int32_t points = 0;
        qel::FontDescription stored{};
        coreFunctions().ENV_Read_Font(&stored, &points);
        if (stored.faceName[0] != '\0') description = stored;
    }
    return description;
}

template <class T>
T targetGuiEntry(const char* name) {
    const qel::ModuleHandle gui = vqbApp().GetVqbGuiDllInstance();
    return gui ? reinterpret_cast<T>(qel::module::findEntryPoint(gui, name)) : nullptr;
}
}  // namespace

CCallStackView::CCallStackView(QWidget* parent) : CListBoxView(parent) {
    qel::host::CallStackPorts ports;
    // The command language keeps the counter; without it this window keeps
    // its own.
    if (auto get = targetGuiEntry<decltype(&CMD_GetUpDownCtr)>("CMD_GetUpDownCtr")) ports.getCounter = get;
    if (auto set = targetGuiEntry<decltype(&CMD_SetUpDownCtr)>("CMD_SetUpDownCtr"))
        ports.setCounter = [set](std::int32_t value) { set(value); };
    ports.broadcast = [this](std::int32_t code) {
        if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(this, code);
    };
    ports.changed = [this] { Refill(); };
    model_ = std::make_unique<qel::host::CallStackModel>(coreFunctions(), qel::host::standardDialogErrors(), ports);
    if (!g_current) g_current = this;
    ApplyFont(globalFont());
}

CCallStackView::~CCallStackView() {
    SaveOnClose();
    if (g_current == this) g_current = nullptr;
}

CCallStackView* CCallStackView::Current() { return g_current; }

void CCallStackView::OnInitialUpdate(CVqbCoreWnd* frame) {
    if (frame) {
        if (vqbApp().IsInitial() && vqbApp().IsResume())
            frame->Get_SectionKeyName_for_Initial(section_, key_);
        else
            frame->Get_SectionKeyName_for_NotInitial(section_, key_);
    } else {
        section_ = key_ = QStringLiteral("CallStackWindow");
    }
    if (coreFunctions().ENV_Read_PrivateFont2) {
        std::int32_t points = 0;
        qel::FontDescription stored = fontDescription_;
        coreFunctions().ENV_Read_PrivateFont2(section_.toLocal8Bit().constData(),
                                              (key_ + "Font").toLocal8Bit().constData(), &stored, &points);
        if (stored.faceName[0] != '\0') ApplyFont(stored);
    }
    model_->FillCallStack(false);
}

void CCallStackView::SaveOnClose() {
    if (saved_ || section_.isEmpty() || !coreFunctions().ENV_Write_PrivateFont2) return;
    saved_ = true;
    auto save = [this](const QString& section, const QString& key) {
        coreFunctions().ENV_Write_PrivateFont2(section.toLocal8Bit().constData(),
                                               (key + "Font").toLocal8Bit().constData(), fontDescription_, 0);
    };
    CVqbCoreWnd* frame = nullptr;
    for (QWidget* up = parentWidget(); up && !frame; up = up->parentWidget()) frame = qobject_cast<CVqbCoreWnd*>(up);
    if (!frame) return save(section_, key_);
    QString section;
    QString key;
    frame->Get_SectionKeyName_for_NotInitial(section, key);
    save(section, key);
    if (!vqbApp().IsInitial() && vqbApp().GetQuitFlag()) {
        frame->Get_SectionKeyName_for_Initial(section, key);
        save(section, key);
    }
}

void CCallStackView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (hint == 1200) {
        ApplyFont(globalFont());
        return;
    }
    model_->OnUpdate(static_cast<std::int32_t>(hint));
}

void CCallStackView::OnDraw(QPainter*) {}

void CCallStackView::OnDblClkItem(int index) { model_->OnDblClkItem(index); }

bool CCallStackView::Enabled(std::uint32_t id) const {
    if (id == kCmdFont) return true;
    return GetCurSel() >= 0;
}

void CCallStackView::OnCommand(std::uint32_t id) {
    switch (id) {
    case kCmdFont: {
        qel::host::QtPromptPort port(this);
        if (const auto choice = port.chooseFont(fontDescription_)) ApplyFont(choice->font);
        break;
    }
    case kCmdJump:
        if (GetCurSel() >= 0) model_->OnDblClkItem(GetCurSel());
        break;
    default:
        // New window: no source window kind is there to show the frame in.
        break;
    }
}

void CCallStackView::Refill() {
    ResetContent();
    for (const auto& line : model_->lines()) {
        AddString(line.text.c_str());
        SetItemData(GetCount() - 1, line.jumpAddress);
    }
    SetCurSel(model_->selectedLine().value_or(-1));
    // The list scrolls sideways by itself as far as its widest line.
}

void CCallStackView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    SetFont(qel::host::fontFromDescription(description), true);
}

/*
 * Shows the input panel's items as Qt controls and turns a click into a write to target memory.
 * Each control is tied to its model item by control id: a click passes the id to OnButton, which
 * looks the item up and has writeButton do the transfer. Items change through openItemDialog,
 * which copies values into a modal dialog and back into the model and the control once it is
 * accepted. Menu commands reach the view through a file-wide pointer to the current view.
 */
#include "addins/guiio/view/gin_view.h"

#include "addins/guiio/dialogs/set_button_dlg.h"
#include "addins/guiio/dialogs/set_text_dlg.h"
#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/model/button_write.h"

#include "platform/window/target_turn.h"

#include <QApplication>
#include <QPushButton>

#include <array>

using namespace qel::guiio;

namespace {
CGinView* g_currentGinView = nullptr;

// Writes the value; with a mask (a button of address types 1 and 2) the
// bits outside it keep what the target holds.
bool writeButton(const GuiInputButton& b) {
    const GuiIoCore& c = core();
    std::uint32_t value = b.data;
    if (b.addressType == kAddressAndBit || b.addressType == kAddressBitSymbol) {
        std::array<std::uint8_t, 4> held{};
        // Without the held bytes the bits outside the mask are unknown, so a failed read ends the
        // operation before anything is written.
        if (!c.IN1_Get_MemNC || c.IN1_Get_MemNC(b.address, std::uint32_t(b.size), held.data()) == 0) return false;
        const std::uint32_t old = valueOfBytes(std::span(held.data(), std::size_t(b.size)), bigEndianTarget());
        // For example, held 0xA5 with data 0x0F and mask 0x0F gives 0xAF.
        value = mergeMasked(old, b.data, b.mask);
    }
    // The byte call is the default; the switch replaces it only when a half-word or word access is
    // chosen for this bus width, size and address.
    auto* write = c.IN1_Put_Mem_Endian;
    switch (chooseWriteCall(mcuInfo(query::kBusWidth), b.size, b.address)) {
    case WriteCall::Half: write = c.IN1_Put_Mem_Endian2; break;
    case WriteCall::Word: write = c.IN1_Put_Mem_Endian4; break;
    case WriteCall::Byte: break;
    }
    return write && write(b.address, 1, std::uint32_t(b.size), &value) != 0;
}

// Turns a size in bytes into the dialog's length index: 1, 2 and 4 become 0, 1 and 2, and other
// sizes fall back to 0.
int lengthChoiceOf(int size) { return size == 2 ? 1 : size == 4 ? 2 : 0; }

}  // namespace

CGinView::CGinView(QWidget* parent) : PanelView(PanelKind::Input, parent) {
    // The first view made stays current until it is destroyed; one made meanwhile does not replace
    // it.
    if (!g_currentGinView) g_currentGinView = this;
    // The callbacks capture no view and test the pointer on each call, so they may outlive the
    // view: the state is then a default one and commands do nothing.
    setMenuTarget(PanelKind::Input, {[](std::uint32_t id) {
                                         return g_currentGinView ? g_currentGinView->State(id) : PanelCommandState{};
                                     },
                                     [](std::uint32_t id) {
                                         if (g_currentGinView) g_currentGinView->OnCommand(id);
                                     }});
}

CGinView::~CGinView() {
    // In this body, virtual calls still reach CGinView's overrides; in PanelView's destructor they
    // no longer would.
    saveOnClose();
    if (g_currentGinView == this) g_currentGinView = nullptr;
}

CGinView* CGinView::Current() { return g_currentGinView; }

void CGinView::OnUpdate(CVqbDocView*, long, void*) {}

QWidget* CGinView::makeControl(GuiInputItem& item) {
    if (item.isText()) return makeTextControl(item.text, viewport());
    auto* button = new QPushButton(shown(item.button.name), viewport());
    button->setEnabled(item.kind != kUnsetButton);
    // The lambda keeps the id, not the item's address, because adding or removing items shifts
    // them within the model's vector. The item must have its id before its control is made.
    const int id = item.controlId;
    connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    return button;
}

GuiInputItem CGinView::newItem(int kind) {
    GuiInputItem item;
    // Anything but a text starts as an unset button, whose control stays disabled until its dialog
    // is accepted.
    item.kind = kind == kInputText ? kInputText : kUnsetButton;
    return item;
}

void CGinView::OnButton(int controlId) {
    const GuiInputItem* item = model_.find(controlId);
    // The item may be gone by now, and of the button kinds only kInputButton writes here.
    if (!item || item->kind != kInputButton) return;
    // A click delivered inside target work would send its read and write
    // into that work's exchange: it is not carried out, as the beep says.
    if (qel::win::targetTurnHeld()) {
        QApplication::beep();
        return;
    }
    if (!writeButton(item->button)) showPanelError(0);
}

void CGinView::openItemDialog(GuiInputItem& item) {
    const int id = item.controlId;
    if (item.isText()) {
        CSetTextDlg dialog(this);
        dialog.m_Text = item.text;
        if (dialog.DoModal() != QDialog::Accepted) return;
        // Events run while the modal dialog is open, so the list may have changed and the item
        // reference may be stale. Only the id is used from here on.
        GuiInputItem* still = model_.find(id);
        if (!still) return;
        still->text = dialog.m_Text;
        if (auto* label = qobject_cast<QLabel*>(Control(id))) applyText(label, still->text);
        viewport()->update();
        return;
    }
    CSetButtonDlg dialog(this);
    dialog.m_strName = shown(item.button.name);
    // An unset button has no settings to show, so beyond the name the dialog keeps its own initial
    // values.
    if (item.kind != kUnsetButton) {
        dialog.m_nRadio = item.kind;
        dialog.m_nAddressType = item.button.addressType;
        dialog.m_strAddress = shown(item.button.addressText);
        dialog.m_strData = shown(item.button.dataText);
        dialog.m_nLength = lengthChoiceOf(item.button.size);
    }
    if (dialog.DoModal() != QDialog::Accepted) return;
    GuiInputItem* still = model_.find(id);
    if (!still) return;
    GuiInputButton& b = still->button;
    b.name = dialog.m_strName.toStdString();
    // The radio index and the item kind share the same numbers, so they are copied both ways
    // unconverted.
    still->kind = dialog.m_nRadio;
    b.addressType = dialog.m_nAddressType;
    b.addressText = dialog.m_strAddress.toStdString();
    b.address = dialog.m_dwAddress;
    b.dataText = dialog.m_strData.toStdString();
    b.data = dialog.m_dwData;
    b.size = dialog.m_nSize;
    b.mask = dialog.m_dwMask;
    if (auto* button = qobject_cast<QPushButton*>(Control(id))) {
        button->setText(shown(b.name));
        button->setEnabled(true);
    }
}

void CGinView::CommandStatesChanged() {
    followToolBar();
    emit commandStatesChanged();
}

qel::host::FileDialogRequest CGinView::fileRequest(bool save) const {
    // Saving and loading differ only in the title.
    return {save ? "Save GUI Input Files" : "Load GUI Input Files", "Button Files (*.btn)|*.btn|All Files (*.*)|*.*||",
            "*.btn", {}, true, "btn"};
}

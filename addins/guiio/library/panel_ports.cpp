/*
 * Keeps the panels' calls to the host's messages, dialogs and clock in one replaceable set of
 * functions. The set is filled with the host's own at first use, and restoreHostPorts puts them
 * back.
 */
#include "addins/guiio/library/panel_ports.h"

#include "host/datawin/rram/rram_address_dlg.h"
#include "host/datawin/rram/rram_sampling_dlg.h"
#include "host/frame/errors/err_functions.h"
#include "platform/system/tick_count.h"

namespace qel::guiio {
namespace {

PanelPorts hostPorts() {
    PanelPorts ports;
    ports.showError = [](std::int32_t number, const std::string& text) -> std::int32_t {
        // Number 0 shows the current error, so a text given with it is not used.
        if (number == 0) return ERR_DispErrMsg();
        if (text.empty()) return ERR_DispErrMsg(number);
        return ERR_DispErrMsg(number, text.c_str());
    };
    ports.beep = [] { ERR_Beep(); };
    // No value means the user cancelled, which differs from accepting an empty address.
    ports.askRamAddress = [](QWidget* parent, const std::string& address) -> std::optional<std::string> {
        CRramAddressDlg dialog(parent);
        dialog.m_strAddress = QString::fromStdString(address);
        if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
        return dialog.m_strAddress.toStdString();
    };
    ports.askSamplingPeriod = [](QWidget* parent, std::int32_t period) -> std::optional<std::int32_t> {
        CRramSamplingDlg dialog(parent);
        dialog.m_nPeriod = period;
        if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
        return dialog.m_nPeriod;
    };
    ports.clock = [] { return system::tickCount(); };
    return ports;
}

}  // namespace

// Returns the shared set itself, so assigning to a member changes it for every later caller.
PanelPorts& panelPorts() {
    static PanelPorts ports = hostPorts();
    return ports;
}

void restoreHostPorts() { panelPorts() = hostPorts(); }

std::int32_t showPanelError(std::int32_t number, const std::string& text) {
    // A port left empty shows nothing and gives 0.
    return panelPorts().showError ? panelPorts().showError(number, text) : 0;
}

}  // namespace qel::guiio

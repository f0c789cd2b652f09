/*
 * Asks a yes/no question through the message box service and maps the answer to kYes or kNo; the
 * parent is ignored.
 */
#include "host/frame/dialogs/warn_dlg.h"

#include "platform/ui/ui_services.h"

CWarnDlg::CWarnDlg(const QString& text, QWidget*) : m_strText(text) {}

CWarnDlg::~CWarnDlg() = default;

int CWarnDlg::DoModal() {
    const qel::ui::Answer answer = qel::ui::uiServices().messageBox(
        m_strText.toStdString(), "Warning", qel::ui::Buttons::YesNo, qel::ui::Icon::Question);
    return answer == qel::ui::Answer::Yes ? kYes : kNo;
}

#include "host/datawin/register/reg_wnd2.h"

#include "host/datawin/register/reg_win2_view.h"
#include "host/frame/templates/built_in_windows.h"

#include <QAction>
#include <QMenu>

namespace {
// The register window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration registration{
    {41252, 255, &CRegWnd2::staticMetaObject, &CRegWin2View::staticMetaObject}};
}  // namespace

QMenu* CRegWnd2::WindowMenu() {
    namespace cmd = qel::host::register_command;
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        const std::pair<std::uint32_t, const char*> items[] = {
            {cmd::kFont, "&Font..."},           {cmd::kHideRadix, "Hide &Radix"},
            {cmd::kHideFlags, "Hide &FLAGs"},   {cmd::kBank0, "Bank&0"},
            {cmd::kBank1, "Bank&1"},            {cmd::kHideDpr, "Hide &DPR1-3"},
            {cmd::kHex, "&Hex"},                {cmd::kDec, "&Dec"},
            {cmd::kBin, "&Bin"},
        };
        for (const auto& [id, text] : items) {
            QAction* action = option->addAction(QString::fromLatin1(text));
            action->setData(id);
            action->setCheckable(id != cmd::kFont);
            QObject::connect(action, &QAction::triggered, action, [id = id] {
                if (CRegWin2View* view = CRegWin2View::Current()) view->OnCommand(id);
            });
        }
        QObject::connect(option, &QMenu::aboutToShow, option, [option] {
            CRegWin2View* view = CRegWin2View::Current();
            for (QAction* action : option->actions()) {
                const std::uint32_t id = action->data().toUInt();
                const int mode = view ? view->Model().Mode() : 6;
                const bool bank = id == cmd::kBank0 || id == cmd::kBank1;
                action->setVisible(!(bank && mode != 0 && mode != 1) &&
                                   !(id == cmd::kHideDpr && mode != 4 && mode != 5));
                action->setEnabled(view != nullptr);
                action->setChecked(view && view->Checked(id));
            }
        });
        return bar;
    }();
    return menu;
}

CRegWnd2::CRegWnd2(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("RegisterWindow");
    m_strTitle = QStringLiteral("Register Window");
    m_pWindowMenu = WindowMenu();
    m_dwHelpTopic = 1030;
}

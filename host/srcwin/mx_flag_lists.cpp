/*
 * Two labelled two-entry combo boxes on consecutive grid rows turn a flag of 0 or 1 into a list
 * index and back, while a separate scope object destroys the application's accelerator table on
 * construction and creates it again on destruction.
 */
#include "host/srcwin/mx_flag_lists.h"

#include "host/frame/app/vqb_core_app.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace qel::srcwin {

MxFlagLists::MxFlagLists(QWidget* owner, QGridLayout* grid, int row) {
    const auto list = [&](const char* name, const char* label, int at) {
        auto* box = new QComboBox(owner);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems({QStringLiteral("0 : Word"), QStringLiteral("1 : Byte")});
        grid->addWidget(new QLabel(QString::fromLatin1(label), owner), at, 0);
        grid->addWidget(box, at, 1);
        return box;
    };
    m_ = list("1125", "M Flag:", row);
    x_ = list("1126", "X Flag:", row + 1);
    Show(0, 0);
}

void MxFlagLists::Show(std::int32_t m, std::int32_t x) {
    // Any other value selects entry 0: a flag of 5 shows "0 : Word" and then reads back as 0.
    m_->setCurrentIndex(m == 1 ? 1 : 0);
    x_->setCurrentIndex(x == 1 ? 1 : 0);
}

std::int32_t MxFlagLists::M() const { return m_->currentIndex() == 1 ? 1 : 0; }
std::int32_t MxFlagLists::X() const { return x_->currentIndex() == 1 ? 1 : 0; }

void MxFlagLists::SetEnabled(bool enabled) {
    m_->setEnabled(enabled);
    x_->setEnabled(enabled);
}

ShortcutKeysAway::ShortcutKeysAway() { vqbApp().DestroyAccelTable(); }
ShortcutKeysAway::~ShortcutKeysAway() { vqbApp().CreateAccelTable(); }

}  // namespace qel::srcwin

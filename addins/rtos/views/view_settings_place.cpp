/*
 * Picks one profile section and key when a view opens, reads the view's text from that place, and
 * when the window closes hands a caller's callback the places to write. Choose comes first: while
 * the section is empty, SaveOnce does nothing.
 */
#include "addins/rtos/views/view_settings_place.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/views/vqb_core_wnd.h"

namespace qel::rtos {

namespace {
QByteArray viewKey(const QString& key) { return (key + QStringLiteral("View")).toLocal8Bit(); }
}  // namespace

void ViewSettingsPlace::Choose(CVqbCoreWnd& frame) {
    if (vqbApp().IsInitial() && vqbApp().IsResume()) frame.Get_SectionKeyName_for_Initial(section_, key_);
    else frame.Get_SectionKeyName_for_NotInitial(section_, key_);
}

std::string ViewSettingsPlace::ReadView() const {
    return AfxGetProfileString(section_.toLocal8Bit().constData(), viewKey(key_).constData(), "");
}

void ViewSettingsPlace::SaveOnce(CVqbCoreWnd* frame, const Save& save) {
    if (saved_ || !frame || section_.isEmpty()) return;
    // Set before save runs, so a call made from inside the callback returns at the check above.
    saved_ = true;
    // Asked afresh, since section_ and key_ may hold the start-up session's names.
    QString section, key;
    frame->Get_SectionKeyName_for_NotInitial(section, key);
    save(section, key);
    if (!vqbApp().IsInitial() && vqbApp().GetQuitFlag()) {
        frame->Get_SectionKeyName_for_Initial(section, key);
        save(section, key);
    }
}

void writeViewText(const QString& section, const QString& key, const std::string& text) {
    AfxWriteProfileString(section.toLocal8Bit().constData(), viewKey(key).constData(), text.c_str(), nullptr);
}

}  // namespace qel::rtos

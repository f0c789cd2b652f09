/*
 * Gives the data windows common ways to load and save their fonts, to pick the profile section
 * they use, and to ask for a font or file. Fonts and section names come from the core and the
 * frame window. A window reads from one section as it opens, but may save to two as it closes.
 */
#include "host/datawin/window_settings.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/qt_prompt_port.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QWidget>

namespace qel::host {

FontDescription globalDisplayFont() {
    FontDescription description = defaultViewFont();
    if (coreFunctions().ENV_Read_Font) {
        std::int32_t points = 0;
        FontDescription stored{};
        coreFunctions().ENV_Read_Font(&stored, &points);
        // The zeroed name is the test for a stored font: if the core leaves it empty, the default
        // stays.
        if (stored.faceName[0] != '\0') description = stored;
    }
    return description;
}

void readWindowFont(const QString& section, const QString& key, FontDescription& font) {
    if (!coreFunctions().ENV_Read_PrivateFont2) return;
    std::int32_t points = 0;
    // The core fills a copy, so `font` is replaced as a whole or not at all.
    FontDescription stored = font;
    coreFunctions().ENV_Read_PrivateFont2(section.toLocal8Bit().constData(), (key + "Font").toLocal8Bit().constData(),
                                          &stored, &points);
    if (stored.faceName[0] != '\0') font = stored;
}

void writeWindowFont(const QString& section, const QString& key, const FontDescription& font) {
    // The converted strings are temporaries that last until this call returns, so their pointers
    // are good only during it.
    if (coreFunctions().ENV_Write_PrivateFont2)
        coreFunctions().ENV_Write_PrivateFont2(section.toLocal8Bit().constData(),
                                               (key + "Font").toLocal8Bit().constData(), font, 0);
}

// Both outputs are set on every path; without a frame, section and key are both the kind's name.
void openingSection(CVqbCoreWnd* frame, const QString& kindName, QString& section, QString& key) {
    if (!frame) {
        section = key = kindName;
    } else if (vqbApp().IsInitial() && vqbApp().IsResume()) {
        frame->Get_SectionKeyName_for_Initial(section, key);
    } else {
        frame->Get_SectionKeyName_for_NotInitial(section, key);
    }
}

void forEachClosingSection(const QWidget* view, const QString& kindName,
                           const std::function<void(const QString&, const QString&)>& save) {
    CVqbCoreWnd* frame = nullptr;
    // The walk starts above the view and stops at the nearest CVqbCoreWnd, however many plain
    // widgets lie between.
    for (QWidget* up = view->parentWidget(); up && !frame; up = up->parentWidget())
        frame = qobject_cast<CVqbCoreWnd*>(up);
    if (!frame) return save(kindName, kindName);
    QString section;
    QString key;
    frame->Get_SectionKeyName_for_NotInitial(section, key);
    save(section, key);
    // The kind's section was saved first, as the same two strings are now overwritten with the
    // resume entry's names. `save` must therefore cope with being called twice.
    if (!vqbApp().IsInitial() && vqbApp().GetQuitFlag()) {
        frame->Get_SectionKeyName_for_Initial(section, key);
        save(section, key);
    }
}

namespace {
// `own` lives only until the question is answered, so `ask` must return a value that does not
// refer to the port.
template <class Ask>
auto askFrame(QWidget* view, Ask ask) {
    if (auto* frame = qobject_cast<CMainFrame*>(mainWindowOf(view))) return ask(frame->promptPort());
    QtPromptPort own(view);
    return ask(static_cast<PromptPort&>(own));
}
}  // namespace

std::optional<FontChoice> chooseWindowFont(QWidget* view, const FontDescription& start) {
    return askFrame(view, [&](PromptPort& port) { return port.chooseFont(start); });
}

std::optional<std::string> chooseExistingFile(QWidget* view, const FileDialogRequest& request) {
    return askFrame(view, [&](PromptPort& port) { return port.openFile(request); });
}

std::optional<std::string> chooseSaveFile(QWidget* view, const FileDialogRequest& request) {
    return askFrame(view, [&](PromptPort& port) { return port.saveFile(request); });
}

}  // namespace qel::host

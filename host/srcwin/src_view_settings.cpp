// A source window's settings: the View, Color and File records beside the
// view's font, read as the window opens and written as it closes (and
// again under the resume section when the program quits).
#include "host/srcwin/src_view.h"

#include "host/datawin/window_settings.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/srcwin/src_wnd.h"


using qel::srcwin::kDisasmMode;

namespace {

constexpr std::uint32_t kRecordLength = 1024;

std::string readRecord(const QString& section, const QString& key) {
    char text[kRecordLength + 1] = {};
    AfxGetProfileString(section.toLocal8Bit().constData(), key.toLocal8Bit().constData(), "", text,
                        sizeof text, nullptr);
    return text;
}

void writeRecord(const QString& section, const QString& key, const std::string& value) {
    AfxWriteProfileString(section.toLocal8Bit().constData(), key.toLocal8Bit().constData(), value.c_str(),
                          nullptr);
}

}  // namespace

QString CSrcView::KindName() const {
    const CSrcWnd* f = frame();
    return f ? f->KindName() : QStringLiteral("SrcWindow");
}

int CSrcView::LoadInformation(const QString& section, const QString& key) {
    CVqbView::LoadInformation(section, key, frame());
    auto& m = *model_;
    m.ApplyViewRecord(readRecord(section, key + "View"));
    applyColumnWidths();
    qel::srcwin::SourceViewColors::shared().applyRecord(readRecord(section, key + "Color"));
    const std::string file = readRecord(section, key + "File");
    if (!file.empty() && !m.file().ReadFile(file)) return m_nRestoreFailure;
    m.mix().Clear();
    SetDispMode(m.displayMode());
    return 1;
}

int CSrcView::SaveInformation(const QString& section, const QString& key) {
    auto& m = *model_;
    QRect cell;
    const int cx = std::max(1, GetcxChar());
    DispColumn(kColCode, 1);
    DispColumn(kColLabel, 1);
    if (GetRectColumn(kColCode, 0, cell)) m.codeWidth = cell.width() / cx;
    if (GetRectColumn(kColLabel, 0, cell)) m.labelWidth = cell.width() / cx;
    applyLayout();
    writeRecord(section, key + "View", m.ViewRecord());
    writeRecord(section, key + "Color", qel::srcwin::SourceViewColors::shared().record());
    writeRecord(section, key + "File", m.file().GetFilePath());
    return CVqbView::SaveInformation(section, key, frame());
}

// The object-code and label columns at their widths in characters, at most
// 60% of the frame's width.
void CSrcView::applyColumnWidths() {
    const int cx = GetcxChar();
    const CSrcWnd* f = frame();
    const int limit = f ? int(f->width() * 0.6) : 0;
    const auto width = [&](int characters) { return limit > 0 ? std::min(characters * cx, limit) : characters * cx; };
    SetWidth(kColCode, width(model_->codeWidth));
    SetWidth(kColLabel, width(model_->labelWidth));
}

void CSrcView::restoreSettings() {
    QString section;
    QString key;
    qel::host::openingSection(frame(), KindName(), section, key);
    if (LoadInformation(section, key) == 0) {
        // At start-up a window whose file is gone is not re-created.
        if (CSrcWnd* f = frame()) QMetaObject::invokeMethod(f, &QWidget::close, Qt::QueuedConnection);
    }
}

void CSrcView::saveSettings() {
    if (settingsSaved_) return;
    settingsSaved_ = true;
    qel::host::forEachClosingSection(this, KindName(), [this](const QString& section, const QString& key) {
        SaveInformation(section, key);
    });
}

// The register window's view: the register list over the bit-field area,
// whose name buttons write their fields and whose value fields show them.
#pragma once

#include "host/datawin/register/register_list_model.h"
#include "host/frame/views/core_view.h"
#include "host/frame/views/font_description.h"
#include "platform/portable_types.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <memory>
#include <vector>

class CRegListCtrl;
class CVqbCoreWnd;

// A bit field's name; a click writes the field.
class QEL_EXPORT CRegButton : public QPushButton {
    Q_OBJECT
public:
    CRegButton(qel::host::CFlagData* field, QWidget* parent);
    qel::host::CFlagData* Field() const { return field_; }

private:
    qel::host::CFlagData* field_;
};

// A static text in its own colours.
class QEL_EXPORT CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent);
    void SetTextColor(std::uint32_t bgr);
    void SetBkColor(std::uint32_t bgr);

private:
    void apply();
    std::uint32_t text_ = 0x000000;
    std::uint32_t background_ = 0xFFFFFF;
};

class QEL_EXPORT CRegWin2View : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CRegWin2View(QWidget* parent = nullptr);
    ~CRegWin2View() override;

    static CRegWin2View* Current();
    // The error forms of views made from now on; the host error module's
    // when never set.
    static void SetDialogErrors(qel::host::DialogErrors errors);
    qel::host::RegisterListModel& Model() { return *model_; }
    CRegListCtrl* List() const { return list_; }
    const std::vector<CRegButton*>& Buttons() const { return buttons_; }
    const std::vector<CColorStatic*>& ValueFields() const { return values_; }

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    Q_INVOKABLE void OnCommand(std::uint32_t id);
    // The radix items go by the selected row, which they set.
    bool Checked(std::uint32_t id) const;
    // Double click or Enter on a row.
    void EditRow(int row);
    void ClickField(CRegButton* button);
    // The popup for a row; null where no menu opens.
    QMenu* MakeContextMenu(int row);
    void Relayout();
    // Every row, the shown columns and the bit-field area below them.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool targetRunning() const;
    void refresh();
    void setTitle(const std::string& title);
    void applyFont(const qel::FontDescription& description);
    void saveOnClose();
    // The metrics the bit-field area is laid out with.
    QFontMetrics fieldMetrics() const;
    // The frame's first size without a saved one: its content and title
    // whole, within the window area.
    QSize contentFrameSize(const CVqbCoreWnd& frame);

    qel::host::DialogErrors errors_;
    std::unique_ptr<qel::host::RegisterListModel> model_;
    CRegListCtrl* list_ = nullptr;
    std::vector<CRegButton*> buttons_;
    std::vector<CColorStatic*> values_;
    std::vector<QWidget*> fillers_;
    qel::FontDescription fontDescription_{};
    QString section_;
    bool created_ = false;
    bool saved_ = false;
};

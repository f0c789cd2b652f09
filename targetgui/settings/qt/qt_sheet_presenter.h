// Qt dialogs that draw the settings models and forward a person's input to
// them; every check and every write stays in the models.
#pragma once

#include "targetgui/settings/sheet_presenter.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QTabWidget;

namespace qel::targetgui {

class SheetPage;

// One page's controls, built from its fields and refreshed from them after
// every edit. Controls are named "control-<id>".
class PageWidget final : public QWidget {
public:
    PageWidget(SheetPage& page, SheetPresenter& presenter, QWidget* parent = nullptr);
    void refresh();
    // Selects the control's text and gives it the focus.
    void focusField(int id);

private:
    void edited();

    SheetPage& page_;
    SheetPresenter& presenter_;
    std::map<int, QWidget*> controls_;
    std::map<int, QWidget*> labels_;
    bool refreshing_ = false;
};

class SheetDialog final : public QDialog {
public:
    SheetDialog(PropertySheet& sheet, SheetPresenter& presenter, QWidget* parent = nullptr);
    QTabWidget* tabs() const { return tabs_; }
    PageWidget* pageWidget(std::size_t index) const;
    // The OK button's work: the sheet's checks and saving.
    void pressOk();

private:
    void pageChosen(int index);

    PropertySheet& sheet_;
    SheetPresenter& presenter_;
    QTabWidget* tabs_ = nullptr;
    QCheckBox* nextHide_ = nullptr;
    int shown_ = 0;
};

class LanDialog final : public QDialog {
public:
    LanDialog(LanConfigDialog& dialog, SheetPresenter& presenter, QWidget* parent = nullptr);
    PageWidget* pageWidget() const { return page_; }
    void pressOk();

private:
    LanConfigDialog& dialog_;
    PageWidget* page_ = nullptr;
};

class QtSheetPresenter final : public SheetPresenter {
public:
    bool runSheet(PropertySheet& sheet) override;
    bool runLanDialog(LanConfigDialog& dialog) override;
    std::optional<std::string> chooseFile(const FileChoice& choice) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& initial) override;
};

}  // namespace qel::targetgui

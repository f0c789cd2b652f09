// The GUI input panel: buttons that write a value into target memory when
// clicked, and texts.
#pragma once

#include "addins/guiio/model/panel_items.h"
#include "addins/guiio/view/panel_view.h"

class CGinView : public qel::guiio::PanelView<qel::guiio::GuiInputItem> {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CGinView(QWidget* parent = nullptr);
    ~CGinView() override;

    static CGinView* Current();

    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    // A set button's click: its value written to the target.
    void OnButton(int controlId);

signals:
    void commandStatesChanged();

protected:
    QWidget* makeControl(qel::guiio::GuiInputItem& item) override;
    qel::guiio::GuiInputItem newItem(int kind) override;
    void openItemDialog(qel::guiio::GuiInputItem& item) override;
    void CommandStatesChanged() override;
    const char* automaticFileName() const override { return "PrevGin.btn"; }
    QString pathKeySuffix() const override { return QStringLiteral("GinView"); }
    qel::host::FileDialogRequest fileRequest(bool save) const override;
};

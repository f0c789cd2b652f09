// The GUI output panel: labels and LEDs showing a watched byte of target
// memory, read at every stop and sampled through the RAM monitor while the
// target runs, and texts.
#pragma once

#include "addins/guiio/model/panel_items.h"
#include "addins/guiio/model/watch_list.h"
#include "addins/guiio/view/panel_view.h"
#include "host/datawin/skipped_read.h"

class CGoutView : public qel::guiio::PanelView<qel::guiio::GuiOutputItem> {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CGoutView(QWidget* parent = nullptr);
    ~CGoutView() override;

    static CGoutView* Current();

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;

    const qel::guiio::WatchList& Watches() const { return watches_; }
    std::uint32_t AreaBase() const { return areaBase_; }
    std::uint32_t AreaSize() const { return areaSize_; }
    std::int32_t SamplingPeriod() const { return period_; }
    // The RAM monitor's commands.
    void OnRamMonitorArea();
    void OnSamplingPeriod();

signals:
    void commandStatesChanged();

protected:
    QWidget* makeControl(qel::guiio::GuiOutputItem& item) override;
    qel::guiio::GuiOutputItem newItem(int kind) override;
    void openItemDialog(qel::guiio::GuiOutputItem& item) override;
    void itemDeleted(qel::guiio::GuiOutputItem& item) override;
    void itemRead(qel::guiio::GuiOutputItem& item) override;
    void OtherCommand(std::uint32_t id) override;
    void CommandStatesChanged() override;
    const char* automaticFileName() const override { return "PrevGout.gof"; }
    QString pathKeySuffix() const override { return QStringLiteral("GoutView"); }
    qel::host::FileDialogRequest fileRequest(bool save) const override;
    void beforeDraw() override;

private:
    void readArea();
    void readAllBytes();
    void sample();
    void showStates();

    qel::guiio::WatchList watches_;
    std::uint32_t areaBase_ = 0;
    std::uint32_t areaSize_ = 0;
    std::int32_t period_ = 10;
    std::uint32_t lastSample_ = 0;
    // Last: a read owed from target work may arrive until it goes.
    qel::host::SkippedRead skipped_;
};

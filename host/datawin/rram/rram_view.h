// The RAM monitor window's view: rows of 16 bytes of the monitored area,
// each unit in the colours of how the target last touched it, sampled on
// the host's tick while the target runs.
#pragma once

#include "host/datawin/rram/rram_data.h"
#include "host/datawin/rram/rram_sampler.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <array>
#include <functional>
#include <memory>

class QEL_EXPORT CRramView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CRramView(QWidget* parent = nullptr);
    ~CRramView() override;

    static CRramView* Current();
    // The clock of views made from now on; the system's tick count when
    // never set.
    static void SetClock(std::function<std::uint32_t()> clock);

    qel::host::CRramData& Data() { return *data_; }
    qel::host::RramSampler& Sampler() { return *sampler_; }
    std::uint32_t ViewAddress() const { return viewAddress_; }
    int Rows() const { return rows_; }
    // Read, write and no-access pairs: text and background (0x00BBGGRR).
    std::array<std::uint32_t, 6> m_Colors{0x000000, 0x00FF00, 0x000000, 0x0000FF, 0x000000, 0xFFFFFF};

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();

    std::unique_ptr<qel::host::CRramData> data_;
    std::unique_ptr<qel::host::RramSampler> sampler_;
    std::uint32_t viewAddress_ = 0;
    int rows_ = 0;
    bool showInterval_ = false;
};

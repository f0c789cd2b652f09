#include "host/datawin/rram/rram_view.h"

#include "host/datawin/rram/rram_layout.h"
#include "host/datawin/window_settings.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "host/frame/views/font_description.h"
#include "platform/system/tick_count.h"

#include <QPainter>

#include <cstdio>
#include <optional>

using qel::host::coreFunctions;

namespace {
CRramView* g_current = nullptr;
std::optional<std::function<std::uint32_t()>>& clockOverride() {
    static std::optional<std::function<std::uint32_t()>> clock;
    return clock;
}
QColor colourOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// The capability query that tells a slow monitor, sampled once a second.
constexpr std::int32_t kSlowMonitorQuery = 1031;
}  // namespace

void CRramView::SetClock(std::function<std::uint32_t()> clock) { clockOverride() = std::move(clock); }

CRramView::CRramView(QWidget* parent) : CCoreView(parent) {
    const qel::host::CoreFunctions& core = coreFunctions();
    data_ = std::make_unique<qel::host::CRramData>(core);
    const bool slow = core.IN1_Get_service_info && core.IN1_Get_service_info(kSlowMonitorQuery) == 1;
    sampler_ = std::make_unique<qel::host::RramSampler>(
        *data_, clockOverride() ? *clockOverride() : std::function<std::uint32_t()>(qel::system::tickCount),
        slow ? qel::host::kRramSlowPeriod : qel::host::kRramDefaultPeriod);
    viewAddress_ = data_->AreaBase();
    setFont(qel::host::fontFromDescription(qel::host::globalDisplayFont()));
    if (!g_current) g_current = this;
}

CRramView::~CRramView() {
    if (g_current == this) g_current = nullptr;
}

CRramView* CRramView::Current() { return g_current; }

void CRramView::OnInitialUpdate() {
    CCoreView::OnInitialUpdate();
    layoutRows();
}

void CRramView::layoutRows() {
    const QFontMetrics metrics(font());
    const int lines = viewport()->height() / std::max(1, metrics.height());
    rows_ = std::clamp(lines - 1, 0, static_cast<int>(data_->Size() / 16));
    data_->SetWindow(viewAddress_, static_cast<std::uint32_t>(rows_) * 16);
}

void CRramView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    layoutRows();
}

void CRramView::OnUpdate(CVqbDocView*, long hint, void*) {
    switch (hint) {
    case 1001:
        sampler_->started();
        showInterval_ = true;
        return;
    case 1002:
        sampler_->stopped();
        showInterval_ = false;
        [[fallthrough]];
    case 1003: case 1004: case 1005: case 1006: case 1009: case 1010: case 1021: case 1025:
        data_->SetMode(1);
        data_->SetWindow(viewAddress_, static_cast<std::uint32_t>(rows_) * 16);
        viewport()->update();
        return;
    case 1026: {
        const std::uint32_t offset = viewAddress_ - data_->AreaBase();
        const std::uint32_t base = data_->CoreBase();
        if (base != data_->AreaBase()) data_->SetAreaLocal(base);
        viewAddress_ = base + (offset < data_->Size() ? offset : 0);
        data_->ChangeAddr(viewAddress_);
        viewport()->update();
        return;
    }
    case 1204: {
        const auto rowBytes = [this] {
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t a = 0; a < static_cast<std::uint32_t>(rows_) * 16; ++a)
                bytes.push_back(data_->GetData(viewAddress_ + a));
            return bytes;
        };
        const auto tick = sampler_->tick(false, viewAddress_, rowBytes);
        if (tick == qel::host::RramSampler::Tick::Failed) qel::host::standardDialogErrors().current();
        if (tick != qel::host::RramSampler::Tick::Nothing) viewport()->update();
        return;
    }
    case 1200:
        setFont(qel::host::fontFromDescription(qel::host::globalDisplayFont()));
        layoutRows();
        viewport()->update();
        return;
    default: return;
    }
}

void CRramView::OnDraw(QPainter* painter) {
    const QFontMetrics metrics(font());
    painter->setFont(font());
    const int cw = metrics.horizontalAdvance(QLatin1Char('0'));
    const int lh = metrics.height();
    painter->fillRect(viewport()->rect(), Qt::white);
    const auto cell = [&](int x, int y, int chars, const QString& text, std::uint32_t fg, std::uint32_t bg) {
        const QRect r(x * cw, y * lh, chars * cw, lh);
        painter->fillRect(r, colourOf(bg));
        painter->setPen(colourOf(fg));
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    const std::uint32_t length = data_->DataLength();
    const std::uint32_t radix = qel::host::rram_radix::kHex;
    const int unit = qel::host::rramUnitBytes(length);
    const int width = qel::host::rramCellWidth(length, radix);
    const QString address = showInterval_ ? QString::fromStdString(qel::host::rramIntervalText(sampler_->interval()))
                                          : QStringLiteral("Address");
    cell(0, 0, qel::host::kRramAddressColumn, address, 0x000000, 0xC0C0C0);
    for (int u = 0; u < 16 / unit; ++u)
        cell(qel::host::kRramAddressColumn + u * width, 0, width, QStringLiteral(" %1").arg(u * unit, 0, 16).toUpper(),
             0x000000, 0xFFFFFF);
    cell(qel::host::kRramAddressColumn + 16 / unit * width + 1, 0, 16, QStringLiteral("ASCII"), 0x000000, 0xFFFFFF);
    for (int row = 0; row < rows_; ++row) {
        const std::uint32_t base = viewAddress_ + static_cast<std::uint32_t>(row) * 16;
        char text[16];
        std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(base));
        cell(0, row + 1, qel::host::kRramAddressColumn, QString::fromLatin1(text), 0x000000, 0xC0C0C0);
        QString characters;
        for (int u = 0; u < 16 / unit; ++u) {
            std::uint8_t bytes[4]{}, attributes[4]{};
            for (int b = 0; b < unit; ++b) {
                const std::uint32_t a = base + static_cast<std::uint32_t>(u * unit + b);
                bytes[b] = data_->GetData(a);
                attributes[b] = data_->GetAttr(a);
                characters += bytes[b] < 0x20 || bytes[b] > 0x7E ? QLatin1Char('.') : QLatin1Char(char(bytes[b]));
            }
            const int pair = attributes[0] == 2 ? 0 : attributes[0] == 1 ? 1 : 2;
            const std::string unitText = qel::host::rramUnitText(bytes, attributes, unit, radix, false);
            cell(qel::host::kRramAddressColumn + u * width, row + 1, width, QString::fromStdString(unitText),
                 m_Colors[std::size_t(pair) * 2], m_Colors[std::size_t(pair) * 2 + 1]);
        }
        cell(qel::host::kRramAddressColumn + 16 / unit * width + 1, row + 1, 16, characters, 0x000000, 0xFFFFFF);
    }
}

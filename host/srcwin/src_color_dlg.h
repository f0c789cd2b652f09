// "Color...": the fourteen display colours of the source views (all but
// the two shadow colours of the program counter), each with a button that
// opens the colour chooser and a sample; Reset brings the defaults back.
// A window library derives its own colour dialog from it.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QFrame;
class QPushButton;

class QEL_EXPORT CSrcColorDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 259;
    static constexpr std::size_t kColors = 14;
    // Button ids, in the order of the colour members.
    static constexpr std::array<int, kColors> kButtonIds{1147, 1161, 1159, 1162, 1160, 1163, 1276,
                                                         1277, 1164, 1166, 1165, 1167, 1143, 1144};
    static constexpr std::array<int, kColors> kSampleIds{1146, 1148, 1149, 1150, 1151, 1152, 1278,
                                                         1279, 1153, 1154, 1155, 1156, 1157, 1158};
    static constexpr int kResetId = 1145;

    explicit CSrcColorDlg(QWidget* parent = nullptr);
    CSrcColorDlg(std::uint32_t templateId, QWidget* parent);

    int DoModal() { return exec(); }
    // The colour chooser on one colour; OK stores the choice and repaints.
    void DoColorDialog(std::uint32_t& color);
    // Fills a sample, one pixel in from its edges; nothing for an unknown id.
    void DrawColor(int sampleId, std::uint32_t color);
    void OnPaint();
    void OnButtonReset();

    QPushButton* Button(int id) const;
    QFrame* Sample(int id) const;

    // 0x00BBGGRR, filled by the caller before and read after OK.
    std::uint32_t m_ColorText = 0, m_BkColorText = 0;
    std::uint32_t m_ColorMix = 0, m_BkColorMix = 0;
    std::uint32_t m_ColorPC = 0, m_BkColorPC = 0;
    std::uint32_t m_ColorBP = 0, m_BkColorBP = 0;
    std::uint32_t m_ColorCov = 0, m_BkColorCov = 0;
    std::uint32_t m_ColorCovNone = 0, m_BkColorCovNone = 0;
    std::uint32_t m_ColorCovUnkown = 0, m_BkColorCovUnkown = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    std::array<std::uint32_t*, kColors> members();

    std::uint32_t m_nTemplate = kTemplate;
    std::array<QPushButton*, kColors> buttons_{};
    std::array<QFrame*, kColors> samples_{};
};

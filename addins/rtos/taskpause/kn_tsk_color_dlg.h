// "KN TaskPause Color": the source pane's text and mixed-mode colours of
// the host's dialog and the colours of the paused task's line.
#pragma once

#include "host/srcwin/src_color_dlg.h"

#include <cstdint>

class QFrame;
class QPushButton;

class CKnTskColorDlg : public CSrcColorDlg {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 734;
    static constexpr int kTextButton = 4157;
    static constexpr int kBackgroundButton = 4158;
    static constexpr int kTextSample = 4159;
    static constexpr int kBackgroundSample = 4160;

    explicit CKnTskColorDlg(QWidget* parent = nullptr);

    // Paints the host's samples and the paused line's two.
    void PaintSamples();
    // Reset: the host's defaults, and the paused line's text 0x000004 on
    // background 0xFF00FF.
    void OnReset();

    QPushButton* PauseButton(int id) const;
    QFrame* PauseSample(int id) const;

    // 0x00BBGGRR, filled by the caller before and read after OK.
    std::uint32_t m_ColorTP = 0;
    std::uint32_t m_BkColorTP = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintSample(QFrame* sample, std::uint32_t color);

    QPushButton* textButton_ = nullptr;
    QPushButton* backgroundButton_ = nullptr;
    QFrame* textSample_ = nullptr;
    QFrame* backgroundSample_ = nullptr;
};

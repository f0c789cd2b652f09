// The frame of a custom window. Its number among the custom windows names
// the profile keys of its placement and its program; a close waits while a
// handler of the program runs (the desktop's own close is held until the
// handler has returned).
#pragma once

#include "host/frame/views/vqb_core_wnd.h"

#include <cstdint>
#include <optional>

class customview;

class customwnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit customwnd(QWidget* parent = nullptr);
    ~customwnd() override;

    // The saved placement while the host reopens its windows; else 1.
    int ResumeWnd() override;
    int GetWindowNumber() override;
    // While a handler of its program runs.
    bool InUse() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    customview* customView() const;
    // The window is going: its placement, its program's entry, the count of
    // macro commands.
    void destroyWindow();

    // The view's count of ended handler runs when a close was last refused;
    // a refusal counts only while that run lasts.
    std::optional<std::uint64_t> refusedInRun_;
};

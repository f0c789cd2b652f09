// The source view: the lines of a source file, the instructions of target
// memory, or both mixed, with break marks and the program counter's line in
// their colours. What it shows and where lives in SourceViewModel; the view
// draws it and forwards scrolling, double clicks and target events.
//
// Derived views (the program window's, a window library's task-pause pane)
// override the virtual operations, which keep their order.
#pragma once

#include "host/frame/views/vqb_view.h"
#include "host/srcwin/source_view_model.h"

#include <memory>

class CSrcWnd;
class SourceEditCtrl;

class QEL_EXPORT CSrcView : public CVqbView {
    Q_OBJECT
public:
    // Column ids.
    static constexpr int kColLine = 0;
    static constexpr int kColAddress = 1;
    static constexpr int kColBreak = 2;
    static constexpr int kColLabel = 3;
    static constexpr int kColCode = 4;
    static constexpr int kColText = 5;
    static constexpr int kColPass = 6;

    Q_INVOKABLE explicit CSrcView(QWidget* parent = nullptr);
    ~CSrcView() override;

    // A request for the next source view made: its file, line and whether
    // it opens the file for editing. The name is emptied as a view opens.
    static int m_bInitEditMode;
    static unsigned long m_nInitLine;
    static char m_szInitFilename[1024];

    // Colours of one line, filled into `colors`.
    virtual void SetSrcColor(qel::srcwin::ColorPair& colors, long line);
    virtual long IsPCLine(long line);
    virtual void SetMixColor(qel::srcwin::ColorPair& colors, unsigned long line,
                             unsigned long address);
    virtual void SetDisAsmColor(qel::srcwin::ColorPair& colors, unsigned long address);
    virtual void SetCvColor(qel::srcwin::ColorPair& colors, unsigned long address);
    virtual void SetVScrollBar();
    virtual void SetDispMode(long mode);
    virtual void SetLayout();

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnSize(unsigned type, int cx, int cy) override;

    long ChgViewSource(const char* name, long top);
    long ChgViewMix(const char* name, long top);
    long ChgViewAddr(unsigned long address);
    void ChgViewPC(unsigned long pc);
    void OnOptionViewPC();
    long GetLineMax() const;
    void OnVScroll(int code, int position);

    // Edit mode: 1 while the view edits its file.
    int IsEditMode() const;
    // The file shown: the edited file in edit mode, empty in disassembly mode.
    std::string GetDispFilePath() const;
    // Opens the file shown for editing at the line; nothing when the view
    // shows another file or is not in source mode.
    void TagJump_toEdit(const char* file, unsigned long line);

    // The model the view draws; tests give the view a core of their own.
    qel::srcwin::SourceViewModel& Model() { return *model_; }
    void UseCore(const qel::host::CoreFunctions& core);
    const qel::host::CoreFunctions& Core() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // The frame's title follows the file shown.
    virtual void SetFrameFilename(const std::string& path);
    // Refills the mixed or disassembly lines after the target changed.
    void Refill();

private:
    void makeModel(const qel::host::CoreFunctions& core);
    void createColumns();
    void applyLayout();
    void OnDrawSrc(QPainter* painter);
    void OnDrawMix(QPainter* painter);
    void OnDrawDisAsm(QPainter* painter);
    void drawCell(QPainter* painter, int id, int row, const QString& text,
                  const qel::srcwin::ColorPair& colors, bool scrolled = false);
    void draw3D(QPainter* painter, int id, int row, const QString& text, unsigned alignment);
    QString addressText(std::uint32_t address) const;
    std::int32_t runState() const;

    CSrcWnd* frame() const;

    const qel::host::CoreFunctions* core_ = nullptr;  // null: the program's
    SourceEditCtrl* edit_ = nullptr;  // not null exactly in edit mode
    std::unique_ptr<qel::srcwin::SourceViewModel> model_;
    bool settingScrollBar_ = false;
    int addressDigits_ = 8;
};

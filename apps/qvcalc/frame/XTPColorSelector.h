// CSXTPControlColorSelector: the command bars' grid of workbook colour swatches, moved over by
// mouse and keyboard; executing it reports the chosen composite colour (CBN_XTP_EXECUTE).
#pragma once

#include "support/qvtool/commandbars/Control.h"

#include <memory>
#include <vector>

class CSColor;
struct CSWorkbookColourTables;

// What the swatch control shows: a count, the columns of its grid and a colour for an index.
class CSColorSource {
public:
    virtual ~CSColorSource();
    virtual int GetColorCount() const = 0;
    virtual int GetColumnCount() const = 0;
    // Null for an index outside the count.
    virtual CSColor* GetColor(int index) const = 0;
};

// A workbook's composite colours (the scheme colours in tint rows), ten to a row; the tables are
// borrowed and must outlive the source.
class CSCompositeColorSource : public CSColorSource {
public:
    explicit CSCompositeColorSource(const CSWorkbookColourTables& tables) : m_tables(&tables) {}
    int GetColorCount() const override;
    int GetColumnCount() const override { return 10; }
    CSColor* GetColor(int index) const override;

private:
    const CSWorkbookColourTables* m_tables;
};

class CSXTPControlColorSelector : public CXTPControl {
    DECLARE_DYNCREATE(CSXTPControlColorSelector)
public:
    static constexpr int kSwatch = 18;
    static constexpr UINT kDisabledClickMessage = 2129; // WM_S_DISABLED_CONTROL_CLICK
    // The selection values of a bar moving through its controls by keyboard, forwards and back.
    static constexpr int kSelectedByKeyboard = 2;
    static constexpr int kSelectedByKeyboardBack = 3;

    CSXTPControlColorSelector();
    ~CSXTPControlColorSelector() override;

    // Takes the source; without one the control shows no swatches and takes no input.
    void SetColorSource(std::unique_ptr<CSColorSource> source);
    CSColorSource* GetColorSource() const { return m_source.get(); }
    int GetFocused() const { return m_focused; }
    // The composite colour last executed; null before the first.
    CSColor* GetChosen() const { return m_chosen; }

    // Swatch i of the grid in bar coordinates; empty without a source.
    CRect GetSwatchRect(int index) const;
    // The swatch at a point of the bar; -1 for none.
    int HitTestSwatch(CPoint point) const;
    // The keys that move the focus while the control has it (End, Home, the arrows); FALSE for
    // keys not taken.
    BOOL OnHookKeyDown(UINT key);

    // Moving over a swatch focuses it.
    void OnMouseMove(CPoint point) override;
    // Losing the selection clears the focus; a keyboard selection focuses the first swatch (the
    // last going back).
    void OnSetSelected(int bSelected) override;
    // A disabled control tells the site (message 2129 with its id) instead.
    void OnClick(BOOL bKeyboard, CPoint pt) override;
    // Stores the clicked swatch's colour before the execute notification goes.
    void OnExecute() override;
    // Each swatch is a tool of id 12 with the text "no tooltip"; -1 off the swatches.
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* pTI) const override;
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;

protected:
    BOOL IsValueControl() const override { return TRUE; }

private:
    int Count() const;
    bool IsChosenColour(int index) const;

    std::unique_ptr<CSColorSource> m_source;
    int m_focused = -1;
    int m_clicked = -1;
    CSColor* m_chosen = nullptr; // owned by the source's tables
};

// Makes the control creatable by its class name (start-up).
void RegisterColorSelectorClass();

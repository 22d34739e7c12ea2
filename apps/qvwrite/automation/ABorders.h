// The paragraph borders over a range of a text body for scripts: the Borders collection, one
// Border (a border group of the body) and one side of it. Each object names its group by index
// and checks it at every call, so it stays safe when the body's groups change.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

#include <vector>

class CTextBody;
struct BorderGroup;

extern const IID IID_IBorders;
extern const IID IID_IBorder;
extern const IID IID_IBorderLine;

class CABorders : public CCmdTarget {
    DECLARE_DYNCREATE(CABorders)
public:
    CABorders();
    ~CABorders() override;
    static IDispatch* Create(CTextBody* body, int start, int end);

    LONG GetCount();
    float GetOffset();
    void SetOffset(float value);
    IDispatch* Item(LONG index);
    IUnknown* NewEnum();

    // The groups over the range, in the body's order.
    void Refresh();

    CTextBody* m_pBody = nullptr;
    int m_nStart = 0, m_nEnd = 0;
    std::vector<int> m_groups;

protected:
    // The group holding the range's start; -1 for none.
    int GroupAtStart() const;
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CABorder : public CCmdTarget {
    DECLARE_DYNCREATE(CABorder)
public:
    CABorder();
    ~CABorder() override;
    static IDispatch* Create(CTextBody* body, int group);

    LONG GetColor();
    void SetColor(LONG value);
    SHORT GetStyle();
    void SetStyle(SHORT value);
    IDispatch* GetTop();
    IDispatch* GetBottom();
    IDispatch* GetLeft();
    IDispatch* GetRight();
    void AddSides(SHORT sides);
    void RemoveSides(SHORT sides);

    CTextBody* m_pBody = nullptr;
    int m_nGroup = -1;

protected:
    BorderGroup* Group() const;
    // The group's span drawn and laid out again.
    void Redraw(const BorderGroup& group);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CABorderLine : public CCmdTarget {
    DECLARE_DYNCREATE(CABorderLine)
public:
    enum Side { Top, Bottom, Left, Right };
    CABorderLine();
    ~CABorderLine() override;
    static IDispatch* Create(CTextBody* body, int group, Side side);

    SHORT GetBorderStyle();
    void SetBorderStyle(SHORT value);
    LONG GetLineStyle();
    void SetLineStyle(LONG value);
    LONG GetColor();
    void SetColor(LONG value);

    CTextBody* m_pBody = nullptr;
    int m_nGroup = -1;
    Side m_side = Top;

protected:
    // The side's three words (colour, line style, border style); null once the group is gone.
    INT* Words() const;
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

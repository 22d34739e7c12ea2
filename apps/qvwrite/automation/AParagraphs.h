// The paragraphs of a text body for scripts: the Paragraphs collection, one paragraph's format
// (or a named style's), and its tab stops. Each paragraph record of the body is one Paragraph.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

class CTextBody;
class GParaStyle;
class TabStops;

extern const IID IID_IParagraphs;
extern const IID IID_IParagraph;
extern const IID IID_ITabs;
extern const IID IID_ITab;

class CAParagraphs : public CCmdTarget {
    DECLARE_DYNCREATE(CAParagraphs)
public:
    CAParagraphs();
    ~CAParagraphs() override;
    // inSelection: only the paragraphs from the selection's start to its end.
    static IDispatch* Create(CTextBody* body, BOOL inSelection);

    LONG GetCount();
    IDispatch* Item(LONG index);
    IUnknown* NewEnum();

    CTextBody* m_pBody = nullptr;
    BOOL m_bSelection = FALSE;

protected:
    int First() const;
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CAParagraph : public CCmdTarget {
    DECLARE_DYNCREATE(CAParagraph)
public:
    CAParagraph();
    ~CAParagraph() override;
    // The paragraph holding pos, or (namedStyle not -1) that style's paragraph format.
    static IDispatch* Create(CTextBody* body, int pos, int namedStyle = -1);

    LONG GetAlignment();
    void SetAlignment(LONG value);
    float GetBefore();
    void SetBefore(float value);
    float GetAfter();
    void SetAfter(float value);
    float GetIndent();
    void SetIndent(float value);
    float GetLeftMargin();
    void SetLeftMargin(float value);
    float GetRightMargin();
    void SetRightMargin(float value);
    float GetRowSpaceAdd();
    void SetRowSpaceAdd(float value);
    float GetRowSpaceMul();
    void SetRowSpaceMul(float value);
    IDispatch* GetTabs();
    IDispatch* GetBorders();
    IDispatch* GetShading();

    CTextBody* m_pBody = nullptr;
    int m_nPos = 0;
    int m_nStyle = -1;

protected:
    GParaStyle Format() const;
    // In style mode: the changed copy of the style's format becomes the style's.
    template <class Change>
    void ChangeStyle(Change change);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CATabs : public CCmdTarget {
    DECLARE_DYNCREATE(CATabs)
public:
    CATabs();
    ~CATabs() override;
    // The tab table of the paragraph record `para`, or of the named style's paragraph format.
    static IDispatch* Create(CTextBody* body, int para, int namedStyle = -1);

    LONG GetCount();
    IDispatch* Item(LONG index);
    void Delete(LONG slot);
    LONG Add(float pos, LONG type);
    IUnknown* NewEnum();

    // The table itself (null when the paragraph or style is gone).
    TabStops* Table() const;
    // Lays the paragraphs of the table out again after a change.
    void Refresh();

    CTextBody* m_pBody = nullptr;
    int m_nPara = 0;
    int m_nStyle = -1;

protected:
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CATab : public CCmdTarget {
    DECLARE_DYNCREATE(CATab)
public:
    CATab();
    ~CATab() override;

    float GetPos();
    void SetPos(float value);
    LONG GetType();
    void SetType(LONG value);

    CTextBody* m_pBody = nullptr;
    int m_nPara = 0;
    int m_nStyle = -1;
    int m_nSlot = 0;

protected:
    void Write(BYTE kind, INT pos);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

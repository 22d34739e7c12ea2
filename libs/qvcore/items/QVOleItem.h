// The document's record of an embedded or linked object, bound to the rectangle item that
// places it; change notifications get simple defaults. And the wrappers of the standard OLE
// picture and font automation objects.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDispatchDriver.h"

class CQVDoc;
class CQVOleRectItem;
class CView;

class CQVOleItem : public CObject {
    DECLARE_SERIAL(CQVOleItem)
public:
    CQVOleItem();
    ~CQVOleItem() override;

    void Initialize(CQVOleRectItem* pRectItem) { m_pRectItem = pRectItem; }
    CQVOleRectItem* GetRectItem() const { return m_pRectItem; }
    CQVDoc* GetDocument() const;
    CView* GetActiveView() const;

    void Serialize(CArchive& ar) override;
    virtual void Invalidate(CView* pNotThis);
    virtual void SerializeV4(CArchive& ar);
    // OLE_CHANGED (0) updates the extent and redraws; OLE_CHANGED_STATE (4) and
    // OLE_CHANGED_ASPECT (5) redraw; others nothing. Unbound items ignore every notice.
    virtual void OnChange(int nCode, DWORD dwParam);
    // TRUE when bound: the position is accepted as it is.
    virtual BOOL OnChangeItemPosition(const CRect& rectPos);
    virtual void OnActivate() {}
    virtual void OnDeactivateUI(BOOL) {}
    virtual void OnGetItemPosition(CRect&) {}
    // Hundredths of a millimetre to hundredths of an inch, rounded.
    virtual BOOL GetViewSize(CSize& size);

    CQVOleRectItem* m_pRectItem = nullptr;
};


class CQVOlePicture : public COleDispatchDriver {
public:
    CQVOlePicture() = default;
    explicit CQVOlePicture(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch, TRUE) {}
    CQVOlePicture(const CQVOlePicture& other) = default;
    CQVOlePicture& operator=(const CQVOlePicture& other)
    {
        COleDispatchDriver::operator=(other);
        return *this;
    }
    // Picture handles are pointer-sized here.
    LONG_PTR GetHandle() const;
    LONG_PTR GetHPal() const;
    short GetType() const;
    LONG GetWidth() const;
    LONG GetHeight() const;
};

// The standard OLE font object's properties (Size in points × 10000).
class CQVOleFont : public COleDispatchDriver {
public:
    CQVOleFont() = default;
    explicit CQVOleFont(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch, TRUE) {}
    CQVOleFont(const CQVOleFont& other) = default;
    CQVOleFont& operator=(const CQVOleFont& other)
    {
        COleDispatchDriver::operator=(other);
        return *this;
    }
    CString GetName() const;
    void SetName(LPCTSTR name);
    CY GetSize() const;
    void SetSize(const CY& size);
    BOOL GetBold() const;
    void SetBold(BOOL on);
    BOOL GetItalic() const;
    void SetItalic(BOOL on);
    BOOL GetUnderline() const;
    void SetUnderline(BOOL on);
    BOOL GetStrikethrough() const;
    void SetStrikethrough(BOOL on);
    short GetWeight() const;
    void SetWeight(short weight);
    short GetCharset() const;
    void SetCharset(short charset);
};

struct tagLOGFONTW;
// The font as a LOGFONTW at the main window's vertical resolution (a negative character
// height; the face name cut at 31 characters), and back (whole points).
void OleFontToLogFont(tagLOGFONTW* pLogFont, CQVOleFont* pFont);
void LogFontToOleFont(CQVOleFont* pFont, const tagLOGFONTW* pLogFont);

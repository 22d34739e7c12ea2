// The character format and the paragraph shading for scripts. A Font is bound either to the
// selection that caches it or to a named style; a Shading to a paragraph of the document's
// current body or to its selection.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

class CASelection;
class CTextBody;
class CWDocument;
class GFontStyle;

extern const IID IID_IAFont;
extern const IID IID_IShading;

class CAFont : public CCmdTarget {
    DECLARE_DYNCREATE(CAFont)
public:
    // Mixed values of a selection read as this.
    static constexpr LONG Undetermined = 999999;

    CAFont();
    ~CAFont() override;
    // Bound to the selection (which caches it) or, with a style index, to the body's named style.
    static CAFont* ForSelection(CASelection* owner);
    static IDispatch* ForStyle(CTextBody* body, int namedStyle);

    // Reads the stored values again from the selection's range or the style.
    void Refresh();
    // The selection lets go of its cache before it goes.
    void Unbind() { m_pOwner = nullptr; }

    LONG m_nSize = 0;
    LONG m_nBold = 0, m_nItalic = 0, m_nUnderline = 0, m_nStrikeout = 0, m_nSuperScript = 0, m_nSubScript = 0;
    CString m_strName;
    SHORT m_nCharset = 0;
    LONG m_nColor = 0;

protected:
    void OnSize();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnStrikeout();
    void OnName();
    void OnCharset();
    void OnSuperScript();
    void OnSubScript();
    void OnColor();
    void SetEffect(WORD bit, LONG value);
    // Applies a change of the format in force over the range, or of the style's format.
    template <class Change>
    void Apply(Change change);
    void Read(const GFontStyle& format, bool uniform);
    CTextBody* Body() const;

    void OnFinalRelease() override;
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()

    CASelection* m_pOwner = nullptr;
    CTextBody* m_pBody = nullptr;
    int m_nStyle = -1;
};

class CAShading : public CCmdTarget {
    DECLARE_DYNCREATE(CAShading)
public:
    CAShading();
    ~CAShading() override;
    // run -1: the selection of the document's current body.
    static IDispatch* Create(CWDocument* document, int run);

    LONG GetStyle();
    void SetStyle(LONG value);
    LONG GetColor();
    void SetColor(LONG value);
    LONG GetBackColor();
    void SetBackColor(LONG value);

    CWDocument* m_pDocument = nullptr;
    int m_nRun = -1;

protected:
    // The shading group of the run or the selection; -1 for none.
    int FindGroup(CTextBody* body) const;
    void Write(const INT* words);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

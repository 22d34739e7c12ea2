#include "platform/mfcui/FontHolder.h"

#include "platform/com/OleAuto.h"
#include "platform/mfc/CString.h"

CFontHolder::CFontHolder(IPropertyNotifySink* pNotify) : m_pNotify(pNotify) {}

CFontHolder::~CFontHolder() { ReleaseFont(); }

void CFontHolder::InitializeFont(const FONTDESC* pFontDesc, LPDISPATCH pFontDispAmbient)
{
    ReleaseFont();
    if (!pFontDesc && pFontDispAmbient) {
        IFont* ambient = nullptr;
        if (SUCCEEDED(pFontDispAmbient->QueryInterface(IID_IFont, reinterpret_cast<void**>(&ambient)))) {
            IFont* copy = nullptr;
            if (SUCCEEDED(ambient->Clone(&copy)))
                m_pFont = copy;
            ambient->Release();
            if (m_pFont)
                return;
        }
    }
    FONTDESC standard{sizeof(FONTDESC), const_cast<LPOLESTR>(u"MS Sans Serif"), {}, 400, 0, FALSE, FALSE, FALSE};
    standard.cySize.int64 = 80000; // 8 points
    FONTDESC desc = pFontDesc ? *pFontDesc : standard;
    OleCreateFontIndirect(&desc, IID_IFont, reinterpret_cast<void**>(&m_pFont));
}

void CFontHolder::SetFont(LPFONT pNewFont)
{
    ReleaseFont();
    m_pFont = pNewFont;
}

void CFontHolder::ReleaseFont()
{
    if (m_pFont) {
        m_pFont->Release();
        m_pFont = nullptr;
    }
}

LPFONTDISP CFontHolder::GetFontDispatch()
{
    LPFONTDISP disp = nullptr;
    if (m_pFont)
        m_pFont->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&disp));
    return disp;
}

HFONT CFontHolder::GetFontHandle()
{
    HFONT h = nullptr;
    if (m_pFont)
        m_pFont->get_hFont(&h);
    return h;
}

HFONT CFontHolder::GetFontHandle(LONG cyLogical, LONG cyHimetric)
{
    if (m_pFont)
        m_pFont->SetRatio(cyLogical, cyHimetric);
    return GetFontHandle();
}

BOOL CFontHolder::GetDisplayString(CString& strValue)
{
    BSTR name = nullptr;
    if (!m_pFont || FAILED(m_pFont->get_Name(&name)))
        return FALSE;
    strValue = name ? name : u"";
    SysFreeString(name);
    return TRUE;
}

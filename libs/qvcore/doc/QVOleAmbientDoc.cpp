/*
 * Answers the ambient properties that hosted controls ask their container for, through a dispatch
 * map bound mostly to plain members. Font is the exception: it is read from the font holder and
 * cannot be set through the map. The colour handlers change a member and then pass its dispatch id
 * to UpdateAllItemsAmbProp, which tells the control items. Design mode is a separate flag,
 * switched by SetDesignMode together with the activation state of one item.
 */
#include "libs/qvcore/doc/QVOleAmbientDoc.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/OleFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/user/WinUser.h"
#include "platform/win/Locale.h"
#include "platform/win/WString.h"

IMPLEMENT_DYNAMIC(CQVOleAmbientDoc, COleServerDoc)

BEGIN_MESSAGE_MAP(CQVOleAmbientDoc, COleServerDoc)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQVOleAmbientDoc, COleServerDoc)
    DISP_PROPERTY_EX_ID(CQVOleAmbientDoc, "Font", DISPID_AMBIENT_FONT, GetFont, SetNotSupportedFont, VT_DISPATCH)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "LocaleID", DISPID_AMBIENT_LOCALEID, m_lLocaleID, VT_I4)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "ScaleUnits", DISPID_AMBIENT_SCALEUNITS, m_strScaleUnits, VT_BSTR)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "TextAlign", DISPID_AMBIENT_TEXTALIGN, m_nTextAlign, VT_I2)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "UserMode", DISPID_AMBIENT_USERMODE, m_bUserMode, VT_BOOL)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "UIDead", DISPID_AMBIENT_UIDEAD, m_bUIDead, VT_BOOL)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "GrabHandles", DISPID_AMBIENT_SHOWGRABHANDLES, m_bGrabHandles, VT_BOOL)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "Hatching", DISPID_AMBIENT_SHOWHATCHING, m_bHatching, VT_BOOL)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "DefButton", DISPID_AMBIENT_DISPLAYASDEFAULT, m_bDefButton, VT_BOOL)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "Mnemonics", DISPID_AMBIENT_SUPPORTSMNEMONICS, m_bMnemonics, VT_BOOL)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "AutoClip", DISPID_AMBIENT_AUTOCLIP, m_bAutoClip, VT_BOOL)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "MessageReflect", DISPID_AMBIENT_MESSAGEREFLECT, m_bMessageReflect, VT_BOOL)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "AmbForeColor", DISPID_AMBIENT_FORECOLOR, m_clrForeColor, VT_I4)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "AmbBackColor", DISPID_AMBIENT_BACKCOLOR, m_clrBackColor, VT_I4)
    DISP_PROPERTY_ID(CQVOleAmbientDoc, "DisplayName", DISPID_AMBIENT_DISPLAYNAME, m_strDisplayName, VT_BSTR)
END_DISPATCH_MAP()

CQVOleAmbientDoc::CQVOleAmbientDoc()
    : m_lLocaleID(LONG(GetSystemDefaultLCID())), m_clrForeColor(LONG(GetSysColor(COLOR_WINDOWTEXT))),
      m_clrBackColor(LONG(GetSysColor(COLOR_BACKGROUND)))
{
    // Without this the document exposes no IDispatch, and the dispatch map above could not be
    // reached by a control.
    EnableAutomation();
    m_strDisplayName.LoadString(23468);
    m_fontHolder.InitializeFont();
}

CQVOleAmbientDoc::~CQVOleAmbientDoc() = default;

void CQVOleAmbientDoc::SetDesignMode(BOOL bDesign, CQVOleRectItem* pItem)
{
    // The negations compare truth values, so 1 and -1 count as the same mode and the call ends
    // here without touching the item.
    if (!bDesign == !m_bDesignMode)
        return;
    m_bDesignMode = bDesign;
    // Without an item only the flag changes: no activation and no view update. OnObjectDesign
    // takes this path.
    if (!pItem)
        return;
    const UINT state = pItem->GetItemState();
    // An item active in place counts as active with or without its user interface, so leaving
    // design mode does not run the verb on it again.
    const bool active = state == CQVOleRectItem::activeState || state == CQVOleRectItem::activeUIState;
    if (bDesign && active) {
        pItem->Deactivate();
    } else if (!bDesign && !active) {
        pItem->DoVerb(OLEIVERB_UIACTIVATE, pItem->GetActiveView());
    } else {
        return; // already as wanted: no update
    }
    UpdateAllViews(nullptr, 0, this);
}

void CQVOleAmbientDoc::OnObjectDesign() { SetDesignMode(!m_bDesignMode, nullptr); }

void CQVOleAmbientDoc::OnUpdateObjectDesign(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bDesignMode ? 1 : 0); }

LPDISPATCH CQVOleAmbientDoc::GetFont() { return m_fontHolder.GetFontDispatch(); }

// FALSE for a null lf, a missing font handle or a failed GetObject. The lfHeight filled in is that
// of the GDI font, not the tenths of a point SetCurrentLogFont expects, so the result cannot be
// passed back unchanged.
BOOL CQVOleAmbientDoc::GetCurrentLogFont(LOGFONTW* lf)
{
    HFONT h = m_fontHolder.GetFontHandle();
    return lf && h && GetObjectW(h, sizeof(LOGFONTW), lf) != 0;
}

BOOL CQVOleAmbientDoc::SetCurrentLogFont(const LOGFONTW& lf)
{
    // The height is given in tenths of a point; the font's size is in points × 10000.
    FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(lf.lfFaceName), {}, SHORT(lf.lfWeight), SHORT(lf.lfCharSet),
                  lf.lfItalic != 0, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
    // The sign is dropped because GDI uses it only to tell character height from cell height. A
    // height of 120 (12 points) becomes 120 × 1000 = 120000, which is 12.0000 as a CY.
    LONG height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    desc.cySize.int64 = LONGLONG(height) * 1000;
    IFont* font = nullptr;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFont, reinterpret_cast<void**>(&font))) || !font)
        return FALSE;
    // The reference obtained from OleCreateFontIndirect is handed to the holder and not released
    // here.
    m_fontHolder.SetFont(font);
    return TRUE;
}

void CQVOleAmbientDoc::OnForecolor()
{
    CColorDialog dlg{COLORREF(m_clrForeColor)};
    if (dlg.DoModal() != IDOK)
        return;
    m_clrForeColor = LONG(dlg.GetColor());
    // Sent after the member is set, since a control that is told of a change asks for the value
    // again through the dispatch map.
    UpdateAllItemsAmbProp(DISPID_AMBIENT_FORECOLOR);
}

void CQVOleAmbientDoc::OnBackcolor()
{
    CColorDialog dlg{COLORREF(m_clrBackColor)};
    if (dlg.DoModal() != IDOK)
        return;
    m_clrBackColor = LONG(dlg.GetColor());
    UpdateAllItemsAmbProp(DISPID_AMBIENT_BACKCOLOR);
}

void CQVOleAmbientDoc::OnFont()
{
    LOGFONTW lf{};
    // If this fails, lf stays zeroed and the dialog starts without a preset font.
    GetCurrentLogFont(&lf);
    CFontDialog dlg(&lf, 0x101);
    if (dlg.DoModal() != IDOK)
        return;
    LOGFONTW chosen = dlg.m_lf;
    chosen.lfHeight = dlg.GetSize(); // tenths of a point
    SetCurrentLogFont(chosen);
}

// Only sends the notice, so m_strDisplayName must already hold the new value.
void CQVOleAmbientDoc::OnDisplayName() { UpdateAllItemsAmbProp(DISPID_AMBIENT_DISPLAYNAME); }

void CQVOleAmbientDoc::OnLocaleid() { UpdateAllItemsAmbProp(DISPID_AMBIENT_LOCALEID); }

// Document items of other classes fail the cast and are skipped, as are rectangle items that are
// not controls. The position has already moved on when an item is told.
void CQVOleAmbientDoc::UpdateAllItemsAmbProp(DISPID dispid)
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)); item && item->IsControl())
            item->OnAmbientPropertyChange(dispid);
}

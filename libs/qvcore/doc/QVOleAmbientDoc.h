// The document layer that answers the ambient properties of the controls a document hosts,
// and switches those controls between design and run mode.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/FontHolder.h"
#include "platform/mfcui/OleServer.h"

#define DISPID_AMBIENT_BACKCOLOR (-701)
#define DISPID_AMBIENT_DISPLAYNAME (-702)
#define DISPID_AMBIENT_FONT (-703)
#define DISPID_AMBIENT_FORECOLOR (-704)
#define DISPID_AMBIENT_LOCALEID (-705)
#define DISPID_AMBIENT_MESSAGEREFLECT (-706)
#define DISPID_AMBIENT_SCALEUNITS (-707)
#define DISPID_AMBIENT_TEXTALIGN (-708)
#define DISPID_AMBIENT_USERMODE (-709)
#define DISPID_AMBIENT_UIDEAD (-710)
#define DISPID_AMBIENT_SHOWGRABHANDLES (-711)
#define DISPID_AMBIENT_SHOWHATCHING (-712)
#define DISPID_AMBIENT_DISPLAYASDEFAULT (-713)
#define DISPID_AMBIENT_SUPPORTSMNEMONICS (-714)
#define DISPID_AMBIENT_AUTOCLIP (-715)

class CQVOleRectItem;
class CCmdUI;

class CQVOleAmbientDoc : public COleServerDoc {
    DECLARE_DYNAMIC(CQVOleAmbientDoc)
public:
    CQVOleAmbientDoc();
    ~CQVOleAmbientDoc() override;

    BOOL GetDesignMode() const { return m_bDesignMode; }
    // Entering design mode deactivates an active item, leaving it activates an inactive one;
    // with an item whose state changes, all views are updated with the document as hint.
    void SetDesignMode(BOOL bDesign, CQVOleRectItem* pItem);
    afx_msg void OnObjectDesign();
    afx_msg void OnUpdateObjectDesign(CCmdUI* pCmdUI);

    LPDISPATCH GetFont();
    BOOL GetCurrentLogFont(LOGFONTW* lf);
    BOOL SetCurrentLogFont(const LOGFONTW& lf);
    afx_msg void OnForecolor();
    afx_msg void OnBackcolor();
    afx_msg void OnFont();
    afx_msg void OnDisplayName();
    afx_msg void OnLocaleid();
    // Every control item of the document is told that the property changed.
    virtual void UpdateAllItemsAmbProp(DISPID dispid);

    // The ambient properties (dispatch map of the document).
    LONG m_lLocaleID;
    CString m_strScaleUnits;
    short m_nTextAlign = 0;
    BOOL m_bUserMode = FALSE;
    BOOL m_bUIDead = FALSE;
    BOOL m_bGrabHandles = TRUE;
    BOOL m_bHatching = TRUE;
    BOOL m_bDefButton = FALSE;
    BOOL m_bMnemonics = FALSE;
    BOOL m_bAutoClip = TRUE;
    BOOL m_bMessageReflect = FALSE;
    LONG m_clrForeColor;
    LONG m_clrBackColor;
    CString m_strDisplayName;

protected:
    void SetNotSupportedFont(LPDISPATCH) { SetNotSupported(); }
    BOOL m_bDesignMode = FALSE;
    CFontHolder m_fontHolder;

    DECLARE_DISPATCH_MAP()
    DECLARE_MESSAGE_MAP()
};

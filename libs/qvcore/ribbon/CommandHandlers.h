// The command handlers a main frame creates for its user-interface style: the base that knows
// its frame, and the style handlers' common base with the visual theme and skin, the control
// creation shared by both styles, the optional tool bars and the drawing galleries.
#pragma once

#include "libs/qvcore/ribbon/DrawingGalleries.h"
#include "platform/mfc/CmdTarget.h"
#include "support/qvtool/XTPDefines.h"

class CQVMDIFrame;
class CCmdUI;
struct tagNMHDR;

namespace NSCommandHandler {

class IMP_base : public CCmdTarget {
    DECLARE_DYNCREATE(IMP_base)
public:
    explicit IMP_base(CQVMDIFrame* frame = nullptr) : m_pFrame(frame) {}
    CQVMDIFrame* GetFrame() const { return m_pFrame; }

protected:
    CQVMDIFrame* m_pFrame;
};

class IMP_UI_base : public IMP_base {
public:
    // The skins of the toolkit's skin support: file, its INI, the theme images and their INI.
    struct SkinFiles {
        const char16_t* skin;
        const char16_t* skinIni;
        const char16_t* images;
        const char16_t* imagesIni;
    };
    static const SkinFiles kSkins[8];
    static constexpr int kDefaultTheme = 5;
    static constexpr int kDefaultSkin = 5;

    explicit IMP_UI_base(CQVMDIFrame* frame = nullptr);

    // Theme and skin from the profile and the registry (the skin is written back), the command
    // bars' options; TRUE.
    virtual BOOL CreateUI();
    virtual void LoadIcons() {}
    virtual void OnUICreated() {}
    virtual BOOL CreateDrawingFormat() { return FALSE; }
    virtual int CreatePDFViewerTab() { return 0; }
    virtual int CreateCloudOpsTab() { return 0; }
    // The controls both styles make themselves; FALSE when the request is not theirs.
    virtual BOOL OnCreateControl(XTP_COMMANDBARS_CREATECONTROL* lpCreateControl);
    virtual int OnCreateCommandBar(XTP_COMMANDBARS_CREATEBAR*) { return 0; }
    virtual void OnInitCommandsPopup(void*) {}
    virtual void CreateGalleryItems();

    void SetTheme(int theme);
    int GetTheme() const { return m_nTheme; }
    // Loads skin nIndex (0 to 7; others load nothing but are still kept) and, with bSave,
    // stores it as "SkinType".
    void SetSkin(int nIndex, BOOL bSave);
    int GetSkin() const { return m_nSkin; }
    // The folder of the program's executable, with its trailing backslash.
    static CString GetSkinFolder();
    // The profile section of the theme ("<bars key>-Theme").
    CString GetThemeSection() const;

    BOOL CreateLaunchBar();
    BOOL CreateFieldBars();
    BOOL CreateImageBar();

    CQVDrawingGalleries& GetGalleries() { return m_galleries; }

protected:
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    afx_msg void OnThemeControl(tagNMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

protected:
    int m_nSkin = 1;
    int m_nTheme = kDefaultTheme;
    CQVDrawingGalleries m_galleries;
};

} // namespace NSCommandHandler

// The text properties sheet: a page for each format its creator hands in, edited in place;
// after OK the pointers of the formats that did not change are cleared.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/formats/TabStops.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <memory>

class CTextBody;
class CWDocument;
class CWFontDlg;
class CWFormatParagraph;
class CWTabDlg;
class CNumbersDlg;
class CWBulletsDlg;
class CWColumnsDialog;
class CWBorderDlg;
class CWShadingDlg;

class CWTextProp : public CXHelpPropertySheet {
public:
    struct Inputs {
        GFontStyle* font = nullptr;
        GParaStyle* para = nullptr;
        TabStops* tabs = nullptr;
        // The selection's bullet list (6: none); no bullets page when null.
        int* bullets = nullptr;
        // The selection's numbered list style (0: none); no numbering page when null.
        int* numbering = nullptr;
        int firstPage = 0;
        CTextBody* body = nullptr;
        CWDocument* document = nullptr;
        int tabValue = 0;
        // The selection's paragraph borders; no borders page when null.
        BorderGroup* borders = nullptr;
        // The selection's paragraph shading (the six values of a shading record); no shading
        // page when null. In a table cell's body the page gives its result to the cells instead.
        ShadeGroup* shading = nullptr;
        // The selection's column layout; no columns page when null.
        ColumnBlock* columns = nullptr;
        // The width the columns share (0.1 mm).
        int textWidth = 0;
    };

    explicit CWTextProp(const Inputs& inputs);
    ~CWTextProp() override;

    // After OK the inputs that did not change are cleared (null).
    INT_PTR DoModal() override;
    // The change test of the run (DoModal calls it after OK).
    void ClearUnchanged();

    Inputs m_in;
    std::unique_ptr<CWFontDlg> m_font;
    std::unique_ptr<CWFormatParagraph> m_para;
    std::unique_ptr<CWTabDlg> m_tabs;
    std::unique_ptr<CWBorderDlg> m_borders;
    std::unique_ptr<CWShadingDlg> m_shading;
    std::unique_ptr<CWColumnsDialog> m_columns;
    std::unique_ptr<CWBulletsDlg> m_bullets;
    std::unique_ptr<CNumbersDlg> m_numbers;

    // Equal in the seven value attributes (set flags, and values where set), the alignment and
    // the tab tables.
    static bool ParaEqual(const GParaStyle& a, const GParaStyle& b);
    // Equal kinds and explicit flags, and positions of explicit stops.
    static bool TabsEqual(const TabStops& a, const TabStops& b);
    // Every field of the two border records equal.
    // All six values equal.
    static bool ShadingsEqual(const ShadeGroup& a, const ShadeGroup& b);

private:
    GFontStyle m_fontCopy;
    GParaStyle m_paraCopy;
    TabStops m_tabsCopy;
    ColumnBlock m_columnsCopy{};
    BorderGroup m_bordersCopy{};
    ShadeGroup m_shadingCopy{};
};

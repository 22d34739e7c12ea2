// The label sheet dialog: a section laid out as labels (size, columns and rows, gaps, insets,
// outlines, copies, skipped positions), fitted to the sheet the section's page describes, with
// named label types from the labels database in the user's data folder and a preview.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "apps/qvwrite/document/Section.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <functional>
#include <memory>
#include <vector>

class CBCommonDBInfo;
class CWDocument;

// A section's label layout, as its 156 stored bytes hold it (lengths in 0.1 mm).
struct LabelSettings {
    INT labelsOn = 0;
    INT gapH = 0, gapV = 0;
    INT columns = 0, rows = 0;
    INT outlines = 0;
    INT copies = 0;
    PageFormat format; // one label as a page: width, height and text rectangle
    INT insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
    INT skipFlag = 0, skipCount = 0;
    INT entry = 0; // the label type list entry last chosen (0: none)

    static LabelSettings FromSection(const SectionRecord& section);
    void ToSection(SectionRecord& section) const;
};

// Asks for the title of a label type to save.
class CWSaveLabel : public CXHelpDialog {
public:
    enum : UINT { IDD = 14141 };
    explicit CWSaveLabel(CWnd* pParent = nullptr);
    ~CWSaveLabel() override;
    CString m_strTitle;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWLabelsDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14140 };
    enum LockMode { KeepSize, KeepCount, KeepGap };
    static constexpr int BuiltInTypes = 199;

    // The database is opened here and closed with the dialog.
    CWLabelsDlg(CWDocument* document, const LabelSettings& settings, int section, CWnd* pParent = nullptr);
    ~CWLabelsDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // "<app data>\Labels.SDB", copied from the one beside the program when the folder has none.
    static CString DatabasePath();
    bool HasDatabase() const { return m_pDB != nullptr; }
    void FillLabelList();
    // Row k of the table into the working values; false without the row.
    bool LoadLabelType(int row);
    void ApplyLabelType(int entry);
    // The row the title was written to, -1 without a database or on failure.
    int SaveLabelType(const CString& title);
    void OnSaveLabelType();
    void OnDeleteLabelType();
    void OnPageSetup();

    // The three fits of one direction (true: across, with W, columns, horizontal gap).
    void FitToSize(bool across);
    void FitToCount(bool across);
    void FitToGap(bool across);
    void SetLockMode(LockMode mode);

    // The preview's sheet and label rectangles in the 170 x 145 bitmap.
    struct PreviewGeometry {
        RECT sheet{};
        std::vector<RECT> labels;
    };
    PreviewGeometry Geometry() const;
    void DrawPreview();
    HBITMAP PreviewBitmap() const { return m_preview; }

    // Runs the view's page setup for the page setup button (nothing when unset).
    std::function<void()> m_pageSetup;

    LabelSettings m_result;
    // Working values.
    int m_W = 0, m_H = 0, m_cols = 1, m_rows = 1, m_gapH = 0, m_gapV = 0;
    int m_inset[4] = {}; // left, top, right, bottom
    int m_outlines = 0, m_copies = 0, m_labels = 1, m_skip = 0, m_skipCount = 0, m_entry = 0;
    // The sheet (the section's normal page format).
    int m_PW = 0, m_PH = 0, m_offsetLeft = 0, m_offsetTop = 0, m_rightEdge = 0, m_bottomEdge = 0;
    int m_rightMargin = 0, m_bottomMargin = 0, m_maxCols = 1, m_maxRows = 1;
    LockMode m_lock = KeepSize;

    CComboBox m_list;
    CSliderCtrl m_sliderW, m_sliderH, m_sliderCols, m_sliderRows, m_sliderGapH, m_sliderGapV;
    CMsrEdit m_editW, m_editH, m_editGapH, m_editGapV, m_editInset[4];

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    struct Axis;
    Axis AxisOf(bool across);
    void ReadPaper();
    void ShowValues();
    void ShowLockButtons();
    void ClampInsets();
    bool ReadControls();
    std::unique_ptr<CBCommonDBInfo> m_pDB;
    CWDocument* m_pDoc;
    int m_nSection;
    HBITMAP m_preview = nullptr;
    bool m_bStrict = false;
    bool m_bShowing = false;
    bool m_bReady = false;
};

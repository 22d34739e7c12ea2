/*
 * Lets the user arrange a grid of labels on a sheet, where size, count and gap along an axis share
 * the same room and a lock decides which of them gives way. The constructor copies the settings
 * into working members, reads the paper and opens the label table. Slider and edit handlers then
 * read the controls, refit one axis, show the values and redraw the preview. Lengths are tenths of
 * a millimetre. m_bShowing and m_bReady stop the dialog from reacting to its own updates. The grid
 * reaches m_result in OnOK, but choosing a stored type changes the section's sheet at once.
 */
#include "apps/qvwrite/dialogs/LabelsDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "support/qvdbcommon/DBCommon.h"
#include "support/qvshare/shell/Shell.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {
constexpr int kList = 55387, kSliderW = 55388, kSliderH = 55389, kSliderCols = 55394, kSliderRows = 55395;
constexpr int kSliderGapH = 55397, kSliderGapV = 55398, kEditW = 55400, kEditH = 55401, kEditGapH = 55402;
constexpr int kEditGapV = 55403, kEditCols = 55404, kEditRows = 55405, kCopies = 55391, kOutlines = 55392;
constexpr int kLabelsOn = 55393, kSkip = 55429, kSkipCount = 55430, kLockSize = 55390, kLockCount = 55396;
constexpr int kLockGap = 55399, kPreview = 55406, kPageSetup = 55411, kDelete = 55186, kSave = 55417;
// Same order as m_inset and m_editInset, so one index means one side in all three. The ids
// themselves do not run in that order.
constexpr int kInsetIds[4] = {55412, 55413, 55415, 55414}; // left, top, right, bottom
constexpr int kPreviewWidth = 170, kPreviewHeight = 145;

const std::u16string kTable = u"Labels";
// LoadLabelType and SaveLabelType address the fields by position in this array, so a reordering
// must be followed in both. The vertical offset, 9, comes before the horizontal one, 10.
const char16_t* const kColumns[11] = {u"LabelTitle", u"LabelWidth", u"LabelHeight", u"LabelCols",
                                      u"LabelRows",  u"GapH",       u"GapV",        u"PaperWidth",
                                      u"PaperHeight", u"OffsetV",   u"OffsetH"};

// Lowers current to candidate but never raises it to candidate; floor wins over both. Fit(0, 50,
// 80) is 50, Fit(0, 50, 30) stays 30 and Fit(0, -10, 30) is 0.
int Fit(int floor, int candidate, int current) { return std::max(floor, std::min(candidate, current)); }

// Reads a database value of whatever type as a number; null or text that does not convert gives 0.
double AsDouble(const VARIANT& v)
{
    VARIANT d;
    VariantInit(&d);
    double out = 0.0;
    if (SUCCEEDED(VariantChangeType(&d, &v, 0, VT_R8)))
        out = d.dblVal;
    VariantClear(&d);
    // NaN would pass through std::clamp unchanged, and converting it to int is undefined, so
    // non-finite values become 0 here.
    return std::isfinite(out) ? out : 0.0;
}

// Tenths of a millimetre from millimetres, truncated and kept within 32 bits.
int Tenths(double mm) { return int(std::clamp(mm * 10.0, -2.0e9, 2.0e9)); }
// The same limits for plain counts, without the scaling: 3.9 gives 3.
int Count(double n) { return int(std::clamp(n, -2.0e9, 2.0e9)); }

// The query names no sort order, and the list, load, save and delete code identify a label type by
// its position in it. They all come through here so that the position means the same row. The
// callers catch dao::Error.
std::unique_ptr<dao::Recordset> OpenTable(CBCommonDBInfo* db)
{
    return db->GetDatabase()->OpenRecordset(u"SELECT rowid, * FROM \"Labels\"", {}, 1, kTable, true);
}

// Parses an integer edit's text without the framework's message; false when it holds none.
bool ParseInt(const std::u16string& text, long long& out)
{
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        minus = text[i++] == u'-';
    long long v = 0;
    size_t digits = 0;
    // Twelve digits fit easily in 64 bits, so v cannot overflow; the caller then clamps to the
    // field's range. Reading stops at the first other character, so "12a" gives 12.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 12; ++i, ++digits)
        v = v * 10 + (text[i] - u'0');
    if (!digits)
        return false;
    out = minus ? -v : v;
    return true;
}
} // namespace

// Unpacks the section's positional arrays into named values. The indices must match the order in
// which ToSection writes them, or settings would trade places on the next load.
LabelSettings LabelSettings::FromSection(const SectionRecord& s)
{
    LabelSettings out;
    out.labelsOn = s.alternative;
    out.gapH = s.labelSettings[0];
    out.gapV = s.labelSettings[1];
    out.columns = s.labelSettings[2];
    out.rows = s.labelSettings[3];
    out.outlines = s.labelSettings[4];
    out.copies = s.labelSettings[5];
    out.format = s.labelFormat;
    out.insetLeft = s.sheetSettings[0];
    out.insetTop = s.sheetSettings[1];
    out.insetRight = s.sheetSettings[2];
    out.insetBottom = s.sheetSettings[3];
    out.skipFlag = s.sheetSettings[4];
    out.skipCount = s.sheetSettings[5];
    out.entry = s.sheetSettings[6];
    return out;
}

// The brace lists replace the arrays' contents in order, gapH at index 0 and entry at index 6 of
// the second one. A new setting needs its place both here and in FromSection.
void LabelSettings::ToSection(SectionRecord& s) const
{
    s.alternative = labelsOn;
    s.labelSettings = {gapH, gapV, columns, rows, outlines, copies};
    s.labelFormat = format;
    s.sheetSettings = {insetLeft, insetTop, insetRight, insetBottom, skipFlag, skipCount, entry};
}

CWSaveLabel::CWSaveLabel(CWnd* pParent) : CXHelpDialog(IDD, pParent) {}
CWSaveLabel::~CWSaveLabel() = default;

void CWSaveLabel::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    // In this dialog the id is the title edit; in the labels dialog the same number is the save
    // button kSave.
    DDX_Text(pDX, 55417, m_strTitle);
}

// One direction of the grid, as references into the dialog's members, so a change through an Axis
// changes the dialog itself. AxisOf fills it by position, so the field order matters. It must not
// outlive the dialog.
struct CWLabelsDlg::Axis {
    int& size;
    int& count;
    int& gap;
    int available;
    CSliderCtrl& sizeSlider;
    CSliderCtrl& countSlider;
    CSliderCtrl& gapSlider;
};

CWLabelsDlg::CWLabelsDlg(CWDocument* document, const LabelSettings& settings, int section, CWnd* pParent)
    : CXHelpDialog(IDD, pParent), m_result(settings), m_pDoc(document), m_nSection(section)
{
    SetCurrentMeasureUnitFromOptions();
    m_W = settings.format.w[2];
    m_H = settings.format.w[3];
    m_cols = settings.columns;
    m_rows = settings.rows;
    m_gapH = settings.gapH;
    m_gapV = settings.gapV;
    m_inset[0] = settings.insetLeft;
    m_inset[1] = settings.insetTop;
    m_inset[2] = settings.insetRight;
    m_inset[3] = settings.insetBottom;
    m_outlines = settings.outlines;
    m_copies = settings.copies;
    m_skip = settings.skipFlag;
    m_skipCount = settings.skipCount;
    m_entry = settings.entry;
    // The check box starts on whatever settings.labelsOn holds, so OK turns labels on unless the
    // user clears it.
    m_labels = 1;
    // Has to run before the clamps below, which use the m_maxCols and m_maxRows it sets.
    ReadPaper();
    // A section that never had labels stores no counts.
    m_cols = std::clamp(m_cols, 1, m_maxCols);
    m_rows = std::clamp(m_rows, 1, m_maxRows);

    const CString path = DatabasePath();
    if (!path.IsEmpty()) {
        // The file is opened for writing, which the read-only attribute would prevent. A copy made
        // by CopyFileW takes over that attribute from its source.
        const DWORD attributes = ::GetFileAttributesW(path.GetString());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            ::SetFileAttributesW(path.GetString(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        // A failed opening resets the pointer, so a null m_pDB is how the other methods know that
        // there is no table. The dialog then still works, without stored types.
        m_pDB = std::make_unique<CBCommonDBInfo>();
        // Writable: the dialog saves and deletes the user's label types.
        if (!m_pDB->OpenDatabase(path.GetString(), 0, 1, 1, u";pwd="))
            m_pDB.reset();
    }
}

CWLabelsDlg::~CWLabelsDlg()
{
    if (m_pDB)
        m_pDB->CloseDatabase();
    // A picture control does not free a bitmap it was given, so the handle is released here.
    if (m_preview)
        ::DeleteObject(m_preview);
}

// Gives the path of the user's own label table, empty without an application data folder. When the
// file is absent, the one beside the program is copied there first. The path is returned even if
// that copy fails, and opening it then decides.
CString CWLabelsDlg::DatabasePath()
{
    const CString folder = GetAppDataFolder();
    if (folder.IsEmpty())
        return CString();
    CString path = folder + u"\\Labels.SDB";
    if (::GetFileAttributesW(path.GetString()) == INVALID_FILE_ATTRIBUTES) {
        // As an installation would: the built-in types come with the program.
        WCHAR module[1024] = {};
        const DWORD n = ::GetModuleFileNameW(nullptr, module, 1024);
        std::u16string shipped(module, n);
        const size_t slash = shipped.find_last_of(u"\\/");
        // A length of 0 is a failed call and 1024 a truncated path; neither gives a usable folder.
        // The TRUE passed to CopyFileW makes it fail on an existing file, so a user's table is
        // never replaced.
        if (n > 0 && n < 1024 && slash != std::u16string::npos) {
            shipped = shipped.substr(0, slash + 1) + u"Labels.SDB";
            ::CopyFileW(shipped.c_str(), path.GetString(), TRUE);
        }
    }
    return path;
}

// Loads the sheet size, the offsets and the far edges from the section, and derives the right and
// bottom margins from them. OnPageSetup calls it again, which also replaces a sheet loaded from a
// label type.
void CWLabelsDlg::ReadPaper()
{
    PageFormat f;
    if (m_pDoc && m_nSection >= 0 && m_nSection < m_pDoc->GetSectionCount())
        f = m_pDoc->GetSection(m_nSection).format;
    else {
        // Without a valid section, a sheet of 210 by 297 mm, with its far edges at the paper's
        // edges.
        f.Width() = 2100;
        f.Height() = 2970;
        f.RightEdge() = 2100;
        f.BottomEdge() = 2970;
    }
    // At least 1, since the preview divides by both values.
    m_PW = std::max(1, f.Width());
    m_PH = std::max(1, f.Height());
    m_offsetLeft = f.LeftMargin();
    m_offsetTop = f.TopMargin();
    m_rightEdge = f.RightEdge();
    m_bottomEdge = f.BottomEdge();
    m_rightMargin = m_PW - m_rightEdge;
    m_bottomMargin = m_PH - m_bottomEdge;
    // A label is at least 100 wide, that is 10 mm, so a sheet 2100 wide takes at most 21 columns.
    m_maxCols = std::max(1, m_PW / 100);
    m_maxRows = std::max(1, m_PH / 100);
}

// Available room is the sheet less the margins on both sides: 2100 with margins of 100 leaves
// 1900. The caller must take a new Axis after the paper changes, since this value is a copy while
// the others are references.
CWLabelsDlg::Axis CWLabelsDlg::AxisOf(bool across)
{
    if (across)
        return Axis{m_W, m_cols, m_gapH, m_PW - m_rightMargin - m_offsetLeft, m_sliderW, m_sliderCols, m_sliderGapH};
    return Axis{m_H, m_rows, m_gapV, m_PH - m_bottomMargin - m_offsetTop, m_sliderH, m_sliderRows, m_sliderGapV};
}

void CWLabelsDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    SetCurrentMeasureUnitFromOptions();
    DDX_Control(pDX, kList, m_list);
    DDX_Control(pDX, kSliderW, m_sliderW);
    DDX_Control(pDX, kSliderH, m_sliderH);
    DDX_Control(pDX, kSliderCols, m_sliderCols);
    DDX_Control(pDX, kSliderRows, m_sliderRows);
    DDX_Control(pDX, kSliderGapH, m_sliderGapH);
    DDX_Control(pDX, kSliderGapV, m_sliderGapV);
    const bool save = pDX->m_bSaveAndValidate;
    // Shows a length or reads it back, depending on the direction. The maximum is raised to 0
    // because m_PW - 100 is negative on a very narrow sheet, and std::clamp needs an upper bound
    // not below the lower one.
    auto measure = [&](int id, CMsrEdit& edit, int& value, int maximum) {
        if (!save)
            edit.SetValue(value);
        DDX_Measure(pDX, id, edit, 0, std::max(0, maximum));
        if (save)
            value = std::clamp(edit.GetValue(), 0, std::max(0, maximum));
    };
    measure(kEditW, m_editW, m_W, m_PW);
    measure(kEditH, m_editH, m_H, m_PH);
    measure(kEditGapH, m_editGapH, m_gapH, m_PW - 100);
    measure(kEditGapV, m_editGapV, m_gapV, m_PH - 100);
    // Integer edits: OK validates them with the framework's messages; reading them while the
    // user types takes what parses, within range.
    auto integer = [&](int id, int& value, int lo, int hi) {
        // The TRUE makes the number signed, so a negative value passes through UINT and still
        // shows with its minus.
        if (!save) {
            SetDlgItemInt(id, UINT(value), TRUE);
            return;
        }
        // Set by OnOK alone. A half-typed or empty field would otherwise raise a message at each
        // keystroke; in the lenient branch below, text without digits leaves the old value
        // standing.
        if (m_bStrict) {
            DDX_Text(pDX, id, value);
            DDV_MinMaxInt(pDX, value, lo, hi);
            return;
        }
        CString text;
        GetDlgItemText(id, text);
        long long v = 0;
        if (ParseInt(text.GetString(), v))
            value = int(std::clamp<long long>(v, lo, hi));
    };
    integer(kEditCols, m_cols, 1, m_maxCols);
    integer(kEditRows, m_rows, 1, m_maxRows);
    // Computed after the width and height were exchanged, so when reading, the limits follow the
    // size just typed: a width of 600 allows side insets up to 225.
    const int maxAcross = 3 * m_W / 8, maxDown = 3 * m_H / 8;
    measure(kInsetIds[0], m_editInset[0], m_inset[0], maxAcross);
    measure(kInsetIds[1], m_editInset[1], m_inset[1], maxDown);
    measure(kInsetIds[2], m_editInset[2], m_inset[2], maxAcross);
    measure(kInsetIds[3], m_editInset[3], m_inset[3], maxDown);
    integer(kCopies, m_copies, 0, INT_MAX);
    DDX_Check(pDX, kOutlines, m_outlines);
    DDX_Check(pDX, kLabelsOn, m_labels);
    DDX_Check(pDX, kSkip, m_skip);
    integer(kSkipCount, m_skipCount, 0, INT_MAX);
}

// Takes the controls into the members. Messages that the exchange itself causes arrive while
// m_bShowing is set, so OnCommand does not handle them as user input.
bool CWLabelsDlg::ReadControls()
{
    m_bShowing = true;
    const bool ok = UpdateData(TRUE) != FALSE;
    m_bShowing = false;
    return ok;
}

// The reverse of ReadControls. Writing an edit sends EN_CHANGE, which without the flag would start
// another refit from inside this one.
void CWLabelsDlg::ShowValues()
{
    m_bShowing = true;
    UpdateData(FALSE);
    m_sliderW.SetPos(m_W);
    m_sliderH.SetPos(m_H);
    m_sliderCols.SetPos(m_cols);
    m_sliderRows.SetPos(m_rows);
    m_sliderGapH.SetPos(m_gapH);
    m_sliderGapV.SetPos(m_gapV);
    m_bShowing = false;
}

void CWLabelsDlg::ShowLockButtons()
{
    CheckDlgButton(kLockSize, m_lock == KeepSize ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kLockCount, m_lock == KeepCount ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kLockGap, m_lock == KeepGap ? BST_CHECKED : BST_UNCHECKED);
}

void CWLabelsDlg::ClampInsets()
{
    // The edits show the insets within 3/8 of the label; the values follow at the next read.
    ShowValues();
}

BOOL CWLabelsDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    const Axis across = AxisOf(true), down = AxisOf(false);
    // Ranges come before ShowValues, because a slider limits SetPos to the range it has at that
    // moment.
    m_sliderW.SetRange(100, m_PW);
    m_sliderH.SetRange(100, m_PH);
    m_sliderCols.SetRange(1, m_PW / 100);
    m_sliderRows.SetRange(1, m_PH / 100);
    // Two labels of the minimum size 100 take 200 of the room, and the rest is the widest gap
    // between them: 1900 leaves 1700.
    m_sliderGapH.SetRange(0, std::max(0, across.available - 200));
    m_sliderGapV.SetRange(0, std::max(0, down.available - 200));
    for (CSliderCtrl* s : {&m_sliderW, &m_sliderH, &m_sliderGapH, &m_sliderGapV}) {
        s->SetLineSize(1);
        s->SetPageSize(50);
    }
    for (CSliderCtrl* s : {&m_sliderCols, &m_sliderRows}) {
        s->SetLineSize(1);
        s->SetPageSize(2);
    }
    ShowValues();
    if (CWnd* count = GetDlgItem(kSkipCount))
        count->EnableWindow(m_skip != 0);
    FillLabelList();
    // The stored entry may lie beyond the list if types were deleted since; entry 0 is taken then.
    m_list.SetCurSel(m_entry >= 0 && m_entry < m_list.GetCount() ? m_entry : 0);
    m_lock = KeepSize;
    ShowLockButtons();
    FitToSize(true);
    FitToSize(false);
    DrawPreview();
    // Set last: until here OnCommand and WindowProc pass the controls' messages on, as the values,
    // ranges and list are still being filled.
    m_bReady = true;
    return TRUE;
}

// Refits one axis after its size changed. With the size kept, the gap gives way first and the
// count after it: for 1900 available, size 600, count 3 and gap 100, the gap drops to (1900 -
// 1800) / 2 = 50, and (1900 + 50) / 650 leaves the count at 3. Under the other locks a single
// value is adjusted, the gap when the count is kept, the count when the gap is kept.
void CWLabelsDlg::FitToSize(bool across)
{
    Axis a = AxisOf(across);
    const int A = a.available;
    // A row of n labels has n - 1 gaps; the max avoids dividing by zero for a single label.
    auto fitGap = [&] { a.gap = Fit(0, (A - a.size * a.count) / std::max(a.count - 1, 1), a.gap); };
    // The last label needs no gap after it, so one gap is added to the room before dividing by
    // label plus gap.
    auto fitCount = [&] { a.count = Fit(1, (A + a.gap) / std::max(1, a.size + a.gap), a.count); };
    if (m_lock == KeepSize) {
        a.sizeSlider.SetRange(100, std::max(100, A));
        // std::clamp needs ordered bounds, so room below 100 is handled apart and gives the
        // minimum size.
        a.size = A < 100 ? 100 : std::clamp(a.size, 100, A);
        a.gapSlider.SetRange(0, std::max(0, A - a.size));
        fitGap();
        // Uses the size as just limited, which is at least 100, so the division is valid.
        a.countSlider.SetRange(1, std::max(1, A / a.size));
        fitCount();
    } else if (m_lock == KeepCount)
        fitGap();
    else
        fitCount();
    ClampInsets();
}

// Refits one axis after its count changed. With the count kept, the gap shrinks first and the size
// only if that is not enough: for 1900 available, count 4, size 600 and gap 100, the gap becomes 0
// and the size 1900 / 4 = 475.
void CWLabelsDlg::FitToCount(bool across)
{
    Axis a = AxisOf(across);
    const int A = a.available;
    auto fitGap = [&] { a.gap = Fit(0, (A - a.size * a.count) / std::max(a.count - 1, 1), a.gap); };
    auto fitSize = [&] { a.size = Fit(100, (A - (a.count - 1) * a.gap) / std::max(1, a.count), a.size); };
    if (m_lock == KeepCount) {
        a.countSlider.SetRange(1, std::max(1, A / 100));
        a.count = std::clamp(a.count, 1, std::max(1, A / 100));
        // The widest gap leaves every label at its minimum of 100: with 1900 and four labels, 1500
        // is shared by three gaps, 500 each.
        a.gapSlider.SetRange(0, std::max(0, (A - a.count * 100) / std::max(a.count - 1, 1)));
        fitGap();
        a.sizeSlider.SetRange(100, std::max(100, A / a.count));
        fitSize();
    } else if (m_lock == KeepSize)
        fitGap();
    else
        fitSize();
    ClampInsets();
}

// Refits one axis after its gap changed. With the gap kept, labels are dropped before they are
// made smaller: for 1900 available, gap 200, size 600 and count 3, the count becomes 2100 / 800 =
// 2, and the size stays 600 because two labels could be up to 850.
void CWLabelsDlg::FitToGap(bool across)
{
    Axis a = AxisOf(across);
    const int A = a.available;
    auto fitCount = [&] { a.count = Fit(1, (A + a.gap) / std::max(1, a.size + a.gap), a.count); };
    auto fitSize = [&] { a.size = Fit(100, (A - (a.count - 1) * a.gap) / std::max(1, a.count), a.size); };
    if (m_lock == KeepGap) {
        a.gapSlider.SetRange(0, std::max(0, A - 100));
        a.gap = std::clamp(a.gap, 0, std::max(0, A - 100));
        // The most labels of size 100 for this gap: 2100 / 300 = 7, since seven labels and six
        // gaps of 200 take exactly 1900.
        a.countSlider.SetRange(1, std::max(1, (A + a.gap) / (a.gap + 100)));
        fitCount();
        a.sizeSlider.SetRange(100, std::max(100, A));
        fitSize();
    } else if (m_lock == KeepSize)
        fitCount();
    else
        fitSize();
    ClampInsets();
}

void CWLabelsDlg::SetLockMode(LockMode mode)
{
    if (m_lock == mode)
        return;
    m_lock = mode;
    ShowLockButtons();
    // Slider ranges depend on the lock, so both axes are refitted even though no value was
    // changed.
    for (bool across : {true, false}) {
        if (mode == KeepSize)
            FitToSize(across);
        else if (mode == KeepCount)
            FitToCount(across);
        else
            FitToGap(across);
    }
    DrawPreview();
}

LRESULT CWLabelsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam holds the window of the slider; it is 0 for a window's own scroll bar, which is left
    // to the base class.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam != 0) {
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        CSliderCtrl* slider = nullptr;
        int* value = nullptr;
        void (CWLabelsDlg::*fit)(bool) = nullptr;
        bool across = true;
        switch (id) {
        case kSliderW: slider = &m_sliderW; value = &m_W; fit = &CWLabelsDlg::FitToSize; break;
        case kSliderH: slider = &m_sliderH; value = &m_H; fit = &CWLabelsDlg::FitToSize; across = false; break;
        case kSliderCols: slider = &m_sliderCols; value = &m_cols; fit = &CWLabelsDlg::FitToCount; break;
        case kSliderRows: slider = &m_sliderRows; value = &m_rows; fit = &CWLabelsDlg::FitToCount; across = false; break;
        case kSliderGapH: slider = &m_sliderGapH; value = &m_gapH; fit = &CWLabelsDlg::FitToGap; break;
        case kSliderGapV: slider = &m_sliderGapV; value = &m_gapV; fit = &CWLabelsDlg::FitToGap; across = false; break;
        default: break;
        }
        if (slider && !m_bShowing && m_bReady) {
            // The order matters: reading the controls picks up pending edits but also the old text
            // of this slider's own edit, so the slider's position must be stored afterwards.
            ReadControls();
            *value = slider->GetPos();
            (this->*fit)(across);
            // Hand-set values no longer follow a stored type, so the list goes to entry 0, which
            // has no table row.
            m_list.SetCurSel(0);
            ShowValues();
            DrawPreview();
            return 0;
        }
    }
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}

BOOL CWLabelsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Controls notify while the dialog fills them: only the user's changes are handled.
    if (m_bShowing || !m_bReady)
        return CXHelpDialog::OnCommand(wParam, lParam);
    // Lengths are taken when the edit loses the focus rather than at each keystroke, so a number
    // can be typed in full before it is limited and rewritten.
    if (code == EN_KILLFOCUS && (id == kEditW || id == kEditH || id == kEditGapH || id == kEditGapV)) {
        ReadControls();
        const bool across = id == kEditW || id == kEditGapH;
        Axis a = AxisOf(across);
        const bool gap = id == kEditGapH || id == kEditGapV;
        CSliderCtrl& slider = gap ? a.gapSlider : a.sizeSlider;
        int& value = gap ? a.gap : a.size;
        // The slider's current range, set by the last fit, also limits typed values. The inner max
        // keeps the bounds in order for std::clamp.
        value = std::clamp(value, slider.GetRangeMin(), std::max(slider.GetRangeMin(), slider.GetRangeMax()));
        if (gap)
            FitToGap(across);
        else
            FitToSize(across);
        ShowValues();
        DrawPreview();
        return TRUE;
    }
    // Counts react to each change of the text, and ShowValues then writes the adjusted numbers
    // back. The notifications this causes are ignored, as m_bShowing is set.
    if (code == EN_CHANGE && (id == kEditCols || id == kEditRows)) {
        ReadControls();
        const bool across = id == kEditCols;
        Axis a = AxisOf(across);
        a.count = std::clamp(a.count, a.countSlider.GetRangeMin(),
                             std::max(a.countSlider.GetRangeMin(), a.countSlider.GetRangeMax()));
        FitToCount(across);
        ShowValues();
        DrawPreview();
        return TRUE;
    }
    // Insets lie inside a label and do not move the grid, so no axis is refitted.
    if (code == EN_KILLFOCUS && std::find(std::begin(kInsetIds), std::end(kInsetIds), id) != std::end(kInsetIds)) {
        ReadControls();
        ShowValues();
        DrawPreview();
        return TRUE;
    }
    if (code == EN_CHANGE && (id == kCopies || id == kSkipCount)) {
        ReadControls();
        return TRUE;
    }
    // Sent whenever the list closes, so choosing the entry already selected applies its stored
    // values again.
    if (code == CBN_CLOSEUP && id == kList) {
        ApplyLabelType(m_list.GetCurSel());
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kLockSize: SetLockMode(KeepSize); return TRUE;
        case kLockCount: SetLockMode(KeepCount); return TRUE;
        case kLockGap: SetLockMode(KeepGap); return TRUE;
        case kOutlines: ReadControls(); DrawPreview(); return TRUE;
        case kLabelsOn: m_labels = IsDlgButtonChecked(kLabelsOn) == BST_CHECKED; return TRUE;
        case kSkip:
            m_skip = IsDlgButtonChecked(kSkip) == BST_CHECKED;
            // Turning the option off also discards its number, so a count from before cannot come
            // back from the disabled edit.
            if (!m_skip) {
                m_skipCount = 0;
                SetDlgItemInt(kSkipCount, 0, TRUE);
            }
            if (CWnd* count = GetDlgItem(kSkipCount))
                count->EnableWindow(m_skip != 0);
            return TRUE;
        case kPageSetup: OnPageSetup(); return TRUE;
        case kDelete: OnDeleteLabelType(); return TRUE;
        case kSave: OnSaveLabelType(); return TRUE;
        default: break;
        }
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

// Entry 0 is a fixed text and table row r becomes entry r + 1; the load, save and delete code rely
// on that offset, so the box must keep the order in which entries are added.
void CWLabelsDlg::FillLabelList()
{
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.ResetContent();
    CString own;
    own.LoadString(14699);
    m_list.AddString(own);
    if (!m_pDB)
        return;
    try {
        auto rs = OpenTable(m_pDB.get());
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // A row without a text title still adds an entry, an empty one; skipping it would
            // shift all later entries against their rows.
            const VARIANT& title = rs->GetFields().Item(kColumns[0]).GetValue();
            m_list.AddString(title.vt == VT_BSTR && title.bstrVal ? CString(title.bstrVal) : CString());
        }
        rs->Close();
    } catch (const dao::Error&) {
        // A damaged table lists what was read.
    }
}

// Loads the table row with this index, counted from 0, into the working members. False means no
// database, no such row or a database error.
bool CWLabelsDlg::LoadLabelType(int row)
{
    if (!m_pDB || row < 0)
        return false;
    try {
        auto rs = OpenTable(m_pDB.get());
        // The recordset is stepped through from the start, as rows are known by position alone.
        for (int k = 0; k < row && !rs->IsEOF(); ++k)
            rs->MoveNext();
        if (rs->IsEOF())
            return false;
        dao::Fields& f = rs->GetFields();
        auto value = [&](int column) { return AsDouble(f.Item(kColumns[column]).GetValue()); };
        m_W = Tenths(value(1));
        m_H = Tenths(value(2));
        m_cols = Count(value(3));
        m_rows = Count(value(4));
        m_gapH = Tenths(value(5));
        m_gapV = Tenths(value(6));
        m_PW = std::max(1, Tenths(value(7)));
        m_PH = std::max(1, Tenths(value(8)));
        m_offsetTop = Tenths(value(9));
        m_offsetLeft = Tenths(value(10));
        rs->Close();
    } catch (const dao::Error&) {
        return false;
    }
    // The table stores no far edges, so they follow from the grid: offset 100, three labels of 600
    // and two gaps of 50 end at 2000. On a sheet 2100 wide that leaves a right margin of 100, and
    // AxisOf then finds 1900 available, just what the grid needs.
    m_rightEdge = m_offsetLeft + (m_cols - 1) * m_gapH + m_cols * m_W;
    m_bottomEdge = m_offsetTop + (m_rows - 1) * m_gapV + m_rows * m_H;
    m_rightMargin = m_PW - m_rightEdge;
    m_bottomMargin = m_PH - m_bottomEdge;
    m_maxCols = std::max(1, m_PW / 100);
    m_maxRows = std::max(1, m_PH / 100);
    return true;
}

// Makes a list entry current. Beyond the working members, it writes the type's sheet into the
// section without waiting for OK. Entry 0 is recorded and changes nothing else.
void CWLabelsDlg::ApplyLabelType(int entry)
{
    m_entry = entry;
    if (entry <= 0 || !LoadLabelType(entry - 1))
        return;
    if (m_pDoc && m_nSection >= 0 && m_nSection < m_pDoc->GetSectionCount()) {
        SectionRecord& s = m_pDoc->GetSection(m_nSection);
        // The same two bits as kHeaderFlag and kFooterFlag in HeaderFooterDlg.cpp: a label sheet
        // shows neither header nor footer.
        s.Effective().Switches() &= ~INT(2 | 4);
        PageFormat& f = s.format;
        f.Width() = m_PW;
        f.Height() = m_PH;
        f.LeftMargin() = m_offsetLeft;
        f.TopMargin() = m_offsetTop;
        f.RightEdge() = m_rightEdge;
        f.BottomEdge() = m_bottomEdge;
        // 1 when the sheet is at least as high as it is wide, 0 when it is wider.
        f.Orientation() = m_PW <= m_PH ? 1 : 0;
        if (!s.alternative) {
            // The section's pages follow the new sheet at once.
            m_pDoc->LockLayout(0);
            m_pDoc->LayoutHeadersFooters(0);
            m_pDoc->LayoutAllBodies();
            m_pDoc->LockLayout(1);
        }
        f.SetPaperIndexFromSize();
        m_pDoc->SetModifiedFlag(TRUE);
    }
    if (m_hWnd == nullptr)
        return;
    m_sliderW.SetRange(100, m_PW);
    m_sliderH.SetRange(100, m_PH);
    m_sliderCols.SetRange(1, m_maxCols);
    m_sliderRows.SetRange(1, m_maxRows);
    ShowValues();
    // The new sheet changes the room on both axes, so both are refitted in the way the current
    // lock asks for.
    for (bool across : {true, false}) {
        if (m_lock == KeepSize)
            FitToSize(across);
        else if (m_lock == KeepCount)
            FitToCount(across);
        else
            FitToGap(across);
    }
    DrawPreview();
}

// Writes the working values under the title, over a user type of that name or as a new row.
// Returns the row's index, or -1 when there is no database or it fails.
int CWLabelsDlg::SaveLabelType(const CString& title)
{
    if (!m_pDB)
        return -1;
    int index = 0;
    try {
        auto rs = OpenTable(m_pDB.get());
        bool found = false;
        // index moves along with the recordset; if no title matches, it ends as the number of rows
        // read, the position expected for an added row.
        for (; !rs->IsEOF(); rs->MoveNext(), ++index) {
            const VARIANT& t = rs->GetFields().Item(kColumns[0]).GetValue();
            const CString stored = t.vt == VT_BSTR && t.bstrVal ? CString(t.bstrVal) : CString();
            // Built-in types are never overwritten: a title equal to one makes a user type.
            if (index >= BuiltInTypes && stored.CompareNoCase(title) == 0) {
                found = true;
                break;
            }
        }
        try {
            if (found)
                rs->Edit();
            else
                rs->AddNew();
            auto put = [&](int column, const VARIANT& v) { rs->GetFields().Item(kColumns[column]).SetValue(v); };
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(title.GetString());
            put(0, v);
            VariantClear(&v);
            // Lengths go back to millimetres, the reverse of Tenths: 635 is stored as 63.5.
            auto real = [&](int column, int tenths) {
                VARIANT d;
                VariantInit(&d);
                d.vt = VT_R8;
                d.dblVal = tenths / 10.0;
                put(column, d);
            };
            auto whole = [&](int column, int n) {
                VARIANT d;
                VariantInit(&d);
                d.vt = VT_I4;
                d.lVal = n;
                put(column, d);
            };
            real(1, m_W);
            real(2, m_H);
            whole(3, m_cols);
            whole(4, m_rows);
            real(5, m_gapH);
            real(6, m_gapV);
            real(7, m_PW);
            real(8, m_PH);
            real(9, m_offsetTop);
            real(10, m_offsetLeft);
            rs->Update(1, false);
        } catch (const dao::Error& e) {
            // Only failures while writing are reported to the user; errors in opening or searching
            // the table reach the outer handler, which returns -1 without a message.
            AfxMessageBox(CString(e.Description().c_str()), MB_OK | MB_ICONSTOP);
            return -1;
        }
        rs->Close();
    } catch (const dao::Error&) {
        return -1;
    }
    return index;
}

void CWLabelsDlg::OnSaveLabelType()
{
    CWSaveLabel ask(this);
    const int selected = m_list.GetCurSel();
    // Entry 0 and the built-in types, entries 1 to BuiltInTypes, offer no title. For a user type
    // its name is proposed, so accepting it overwrites that type.
    if (selected > BuiltInTypes)
        m_list.GetLBText(selected, ask.m_strTitle);
    if (ask.DoModal() != IDOK)
        return;
    // Brings in edits whose change was not yet taken over, so the row gets what the controls show.
    ReadControls();
    const int row = SaveLabelType(ask.m_strTitle);
    FillLabelList();
    // After a failure row is -1, which selects entry 0.
    m_list.SetCurSel(row + 1);
    m_entry = row + 1;
}

void CWLabelsDlg::OnDeleteLabelType()
{
    const int selected = m_list.GetCurSel();
    // Covers entry 0, the built-in types and an empty selection, which is negative.
    if (selected <= BuiltInTypes) {
        AfxMessageBox(14985, MB_OK | MB_ICONSTOP);
        return;
    }
    if (AfxMessageBox(14986, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (m_pDB) {
        try {
            auto rs = OpenTable(m_pDB.get());
            // Entry n is row n - 1, so selected - 1 steps from the first row reach the one to
            // delete.
            for (int k = 0; k < selected - 1 && !rs->IsEOF(); ++k)
                rs->MoveNext();
            if (!rs->IsEOF())
                rs->Delete();
            rs->Close();
        } catch (const dao::Error&) {
            // Nothing deleted; the list shows what the table holds.
        }
    }
    FillLabelList();
    // The entry before the deleted one takes over. It is at least BuiltInTypes, because selected
    // was greater.
    m_list.SetCurSel(selected - 1);
    ApplyLabelType(selected - 1);
}

void CWLabelsDlg::OnPageSetup()
{
    if (m_pageSetup)
        m_pageSetup();
    // Read only after the callback has returned, so that a page format it changed in the section
    // is the one used. Ranges and both axes follow from the new paper.
    ReadPaper();
    const Axis across = AxisOf(true), down = AxisOf(false);
    m_sliderW.SetRange(100, m_PW);
    m_sliderH.SetRange(100, m_PH);
    m_sliderCols.SetRange(1, m_maxCols);
    m_sliderRows.SetRange(1, m_maxRows);
    m_sliderGapH.SetRange(0, std::max(0, across.available - 200));
    m_sliderGapV.SetRange(0, std::max(0, down.available - 200));
    for (bool a : {true, false}) {
        if (m_lock == KeepGap)
            FitToGap(a);
        else if (m_lock == KeepCount)
            FitToCount(a);
        else
            FitToSize(a);
    }
    DrawPreview();
}

CWLabelsDlg::PreviewGeometry CWLabelsDlg::Geometry() const
{
    PreviewGeometry g;
    const int PW = std::max(1, m_PW), PH = std::max(1, m_PH);
    if (PW / PH < 2) {
        // Portrait example: 2100 by 2970 gives a sheet 2100 * 135 / 2970 = 95 pixels wide, placed
        // at x = 37. The product is taken in 64 bits, since a width from the table can be as large
        // as 2.0e9.
        const int h = 135, w = int(static_cast<long long>(PW) * 135 / PH);
        g.sheet = RECT{(kPreviewWidth - w) / 2, 5, (kPreviewWidth - w) / 2 + w, 5 + h};
    } else {
        const int w = 160, h = int(static_cast<long long>(PH) * 160 / PW);
        g.sheet = RECT{5, (kPreviewHeight - h) / 2, 5 + w, (kPreviewHeight - h) / 2 + h};
    }
    const float sx = float(g.sheet.right - g.sheet.left) / float(PW);
    const float sy = float(g.sheet.bottom - g.sheet.top) / float(PH);
    // Counts come from the table unlimited until the next fit; the cap bounds the number of
    // rectangles.
    const int cols = std::clamp(m_cols, 1, 1000), rows = std::clamp(m_rows, 1, 1000);
    int y = g.sheet.top + int(sy * float(m_offsetTop));
    for (int r = 0; r < rows; ++r) {
        // The height is the difference of two truncated positions, not a truncated height, so the
        // lost fractions do not add up over the rows. At 135 / 2970 pixels per unit, labels of 500
        // without gaps become 22, 23 and 23 pixels high.
        const int height = int(sy * float(r * m_gapV + (r + 1) * m_H)) - int(sy * float(r) * float(m_gapV + m_H));
        int x = g.sheet.left + int(sx * float(m_offsetLeft));
        for (int c = 0; c < cols; ++c) {
            const int width = int(sx * float(c * m_gapH + (c + 1) * m_W)) - int(sx * float(c) * float(m_gapH + m_W));
            g.labels.push_back(RECT{x, y, x + width, y + height});
            x += width + int(sx * float(m_gapH));
        }
        y += height + int(sy * float(m_gapV));
    }
    return g;
}

// Paints the sheet and its labels into a bitmap and hands that to the picture control. It reads
// only the working members, so callers must update those first.
void CWLabelsDlg::DrawPreview()
{
    HDC screen = ::GetDC(nullptr);
    // Created once and painted over on later calls; the destructor deletes it.
    if (!m_preview)
        m_preview = ::CreateCompatibleBitmap(screen, kPreviewWidth, kPreviewHeight);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ oldBitmap = ::SelectObject(dc, m_preview);
    const RECT all{0, 0, kPreviewWidth, kPreviewHeight};
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
    ::FillRect(dc, &all, grey);
    ::DeleteObject(grey);
    const PreviewGeometry g = Geometry();
    HPEN black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN light = ::CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH label = ::CreateSolidBrush(RGB(224, 224, 224));
    HGDIOBJ oldPen = ::SelectObject(dc, black);
    HGDIOBJ oldBrush = ::SelectObject(dc, white);
    ::Rectangle(dc, g.sheet.left, g.sheet.top, g.sheet.right, g.sheet.bottom);
    ::SelectObject(dc, m_outlines ? black : light);
    ::SelectObject(dc, label);
    // Drawn with the pen and brush selected above. These must be deselected before they are
    // deleted, and the bitmap released from the memory DC before the control shows it.
    for (const RECT& r : g.labels)
        ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(black);
    ::DeleteObject(light);
    ::DeleteObject(white);
    ::DeleteObject(label);
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    if (m_hWnd != nullptr) {
        if (HWND picture = ::GetDlgItem(m_hWnd, kPreview)) {
            // The control is given the bitmap when it does not hold it yet; afterwards its pixels
            // have changed under the same handle, so a repaint is enough.
            if (HANDLE(::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)) != m_preview)
                ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(m_preview));
            else
                ::InvalidateRect(picture, nullptr, FALSE);
        }
        for (CSliderCtrl* s : {&m_sliderW, &m_sliderH, &m_sliderCols, &m_sliderRows, &m_sliderGapH, &m_sliderGapV})
            if (s->m_hWnd) {
                s->ClearTics();
                s->SetTicFreq(1);
            }
    }
}

void CWLabelsDlg::OnOK()
{
    // Makes the integer fields validate with messages for this one read; it is reset before the
    // result is tested, so a refused OK leaves typing lenient again.
    m_bStrict = true;
    const bool ok = ReadControls();
    m_bStrict = false;
    // The dialog stays open and m_result keeps its former values.
    if (!ok)
        return;
    m_result.labelsOn = m_labels;
    m_result.gapH = m_gapH;
    m_result.gapV = m_gapV;
    m_result.columns = m_cols;
    m_result.rows = m_rows;
    m_result.outlines = m_outlines;
    m_result.copies = m_copies;
    m_result.format.w[2] = m_W;
    m_result.format.w[3] = m_H;
    m_result.format.w[4] = m_inset[0];
    m_result.format.w[5] = m_inset[1];
    // The right and bottom insets are turned into positions measured from the label's left and
    // top: width 600 with a right inset of 25 gives 575. The plain insets are stored as well, and
    // the constructor reads those.
    m_result.format.w[6] = m_W - m_inset[2];
    m_result.format.w[7] = m_H - m_inset[3];
    m_result.insetLeft = m_inset[0];
    m_result.insetTop = m_inset[1];
    m_result.insetRight = m_inset[2];
    m_result.insetBottom = m_inset[3];
    m_result.skipFlag = m_skip;
    m_result.skipCount = m_skipCount;
    m_result.entry = m_entry;
    EndDialog(IDOK);
}

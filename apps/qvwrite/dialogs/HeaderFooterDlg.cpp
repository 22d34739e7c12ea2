/*
 * Edits the header and footer settings of one section, the one holding the caret of the main body.
 * The constructor picks the document and that section, FillFromSection loads the stored values
 * into members, DoDataExchange moves them to and from the controls, and OnOK writes them back and
 * lays the document out again. Methods that reach the section first test for a missing document or
 * one without sections.
 */
#include "apps/qvwrite/dialogs/HeaderFooterDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/mfcui/DialogControls.h"

#include <algorithm>

namespace {
// Bits of the section's Switches(); the other bits belong to other settings and must survive a
// change here.
constexpr INT kHeaderFlag = 2;
constexpr INT kFooterFlag = 4;

// kind counts from 1 while the array counts from 0, so 0 must not be passed. A missing body gives
// null, which callers test.
CFrame* FrameOf(SectionRecord& s, int kind)
{
    CTextBody* b = s.headerFooter[size_t(kind - 1)];
    return b ? b->firstFrame : nullptr;
}
} // namespace

CWHeaderFooterDlg::CWHeaderFooterDlg(CWDocument* document) : CXHelpDialog(IDD, nullptr), m_pDocument(document)
{
    if (m_pDocument == nullptr)
        if (CWView* view = GetActiveWView())
            m_pDocument = dynamic_cast<CWDocument*>(view->GetDocument());
    SetCurrentMeasureUnitFromOptions();
    if (m_pDocument == nullptr || m_pDocument->GetSectionCount() == 0)
        return;
    const CTextBody* main = m_pDocument->GetMainBody();
    // The early return above keeps the upper bound at 0 or more, as std::clamp needs. With three
    // sections the index stays within 0 to 2.
    m_nSection = std::clamp(m_pDocument->FindSectionAt(main ? main->caretPos : 0), 0,
                            m_pDocument->GetSectionCount() - 1);
    const INT flags = m_pDocument->GetSection(m_nSection).Effective().Switches();
    m_bHasHeader = (flags & kHeaderFlag) != 0;
    m_bHasFooter = (flags & kFooterFlag) != 0;
}

CWHeaderFooterDlg::~CWHeaderFooterDlg() = default;

void CWHeaderFooterDlg::FillFromSection()
{
    if (m_pDocument == nullptr || m_pDocument->GetSectionCount() == 0)
        return;
    SectionRecord& s = m_pDocument->GetSection(m_nSection);
    // Comparing with 0 yields the plain 0 or 1 that a check box takes.
    m_bDifferentFirstPage = s.Effective().FirstPageDiffers() != 0;
    m_bDifferentOddEven = s.Effective().OddEvenDiffers() != 0;
    if (CFrame* header = FrameOf(s, 1))
        m_headerDistance.SetValueFloat(float(header->y));
    if (CFrame* footer = FrameOf(s, 4))
        m_footerDistance.SetValueFloat(float(footer->y));
}

BOOL CWHeaderFooterDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CString title, word;
    GetWindowText(title);
    word.LoadString(15025);
    CString caption;
    // Sections are numbered from 1 for the user, so index 0 shows as 1.
    caption.Format(u"%s - %s %d", title.GetString(), word.GetString(), m_nSection + 1);
    SetWindowText(caption);
    return TRUE;
}

void CWHeaderFooterDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    SetCurrentMeasureUnitFromOptions();
    DDX_Measure(pDX, 55229, m_headerDistance, 0, 1000);
    DDX_Measure(pDX, 55210, m_footerDistance, 0, 1000);
    DDX_Check(pDX, 55209, m_bDifferentFirstPage);
    DDX_Check(pDX, 55276, m_bDifferentOddEven);
    DDX_Check(pDX, 55424, m_bHasHeader);
    DDX_Check(pDX, 55425, m_bHasFooter);
}

void CWHeaderFooterDlg::OnOK()
{
    // A failed exchange leaves the dialog open and the section untouched.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    // With neither shown, the zero distances also reach the frames in the loop below.
    if (!m_bHasHeader && !m_bHasFooter) {
        m_headerDistance.SetValueFloat(0.0f);
        m_footerDistance.SetValueFloat(0.0f);
    }
    if (m_pDocument == nullptr || m_pDocument->GetSectionCount() == 0)
        return;
    SectionRecord& s = m_pDocument->GetSection(m_nSection);
    PageFormat& f = s.Effective();
    // Clears both bits, then sets the chosen ones: 7 with only the footer checked gives (7 & ~6) |
    // 4 = 5.
    const INT switches = (f.Switches() & ~(kHeaderFlag | kFooterFlag)) | (m_bHasHeader ? kHeaderFlag : 0) |
                         (m_bHasFooter ? kFooterFlag : 0);
    // Any change is stored with the section, so closing must ask to save it.
    bool changed = switches != f.Switches();
    f.Switches() = switches;
    const INT header = INT(m_headerDistance.GetValueFloat());
    const INT footer = INT(m_footerDistance.GetValueFloat());
    // Kinds 1 to 3 share the header distance and 4 to 6 the footer distance; kinds without a frame
    // are skipped. The comparison must come before the assignment, or no move would be noticed.
    for (int kind = 1; kind <= 6; ++kind)
        if (CFrame* frame = FrameOf(s, kind)) {
            const INT y = kind <= 3 ? header : footer;
            changed = changed || frame->y != y;
            frame->y = y;
        }
    if (changed)
        m_pDocument->SetModifiedFlag();
    m_pDocument->LayoutHeadersFooters(0);
    bool whole = false;
    // These two settings call for a new layout of all bodies, so it runs only when one of them
    // differs from the stored value.
    if (f.FirstPageDiffers() != m_bDifferentFirstPage) {
        f.FirstPageDiffers() = m_bDifferentFirstPage;
        whole = true;
    }
    if (f.OddEvenDiffers() != m_bDifferentOddEven) {
        f.OddEvenDiffers() = m_bDifferentOddEven;
        whole = true;
    }
    if (whole) {
        m_pDocument->LayoutAllBodies();
        m_pDocument->SetModifiedFlag();
    }
    m_pDocument->UpdateAllViews(nullptr);
}

#include "apps/qvwrite/dialogs/FrameDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
constexpr int kHRef = 55236, kVRef = 55370, kPosX = 55234, kPosY = 55368, kDistX = 55233, kDistY = 55367;
constexpr int kSizeX = 55218, kSizeY = 55217, kWidthMode = 55374, kHeightMode = 55230;
constexpr int kFlowFirst = 55533, kFlowWrap = 55540, kFlowSecond = 55541, kDelete = 55187;
constexpr int kApplyNow = 0x3021;

void Fill(CComboBox& combo, std::initializer_list<UINT> ids, int selected)
{
    combo.ResetContent();
    for (UINT id : ids) {
        CString text;
        text.LoadString(id);
        combo.AddString(text);
    }
    combo.SetCurSel(std::clamp(selected, 0, int(ids.size()) - 1));
}

bool Chained(CFrame* f)
{
    if (f->next)
        return true;
    return f->contentBody && f->contentBody->firstFrame && f->contentBody->firstFrame != f;
}
} // namespace

CFrameDlg::CFrameDlg(CFrame* frame) : CXHelpPropertyPage(IDD), m_pFrame(frame) {}

void CFrameDlg::ReadFrame()
{
    CFrame* frame = m_pFrame;
    if (!frame)
        return;
    m_hRef = std::clamp<int>(frame->hAnchor, 0, 2);
    m_vRef = std::clamp<int>(frame->vAnchor, 0, 2);
    m_posX = frame->x;
    m_posY = frame->y;
    m_distX = frame->hPadding;
    m_distY = frame->vPadding;
    m_sizeX = frame->width;
    m_sizeY = frame->height;
    m_widthMode = std::clamp<int>(frame->widthMode, 0, 1);
    m_heightMode = std::clamp<int>(frame->heightMode, 0, 2);
    m_flow = frame->wrapExcluded ? 2 : frame->wrapAround ? 1 : 0;
    m_nAnchorParagraph = frame->vAnchor == 2 ? int(frame->vRef) : 0;
    m_nColumnCode = frame->hAnchor == 2 ? int(frame->hRef) : 0;
}

CFrameDlg::~CFrameDlg() = default;

void CFrameDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    SetCurrentMeasureUnitFromOptions();
    const bool save = pDX->m_bSaveAndValidate;
    auto measure = [&](int id, CMsrEdit& edit, int& value, int lo, int hi) {
        if (!save)
            edit.SetValue(value);
        DDX_Measure(pDX, id, edit, lo, hi);
        if (save)
            value = std::clamp(edit.GetValue(), lo, hi);
    };
    measure(kPosX, m_editX, m_posX, 0, 10000);
    // Above its paragraph a frame stands at a negative distance from it: kept, not clamped away.
    measure(kPosY, m_editY, m_posY, m_vRef == 2 ? -10000 : 0, 10000);
    measure(kDistX, m_editDistX, m_distX, 0, 10000);
    measure(kDistY, m_editDistY, m_distY, 0, 1000);
    measure(kSizeX, m_editSizeX, m_sizeX, 0, 10000);
    measure(kSizeY, m_editSizeY, m_sizeY, 0, 10000);
    DDX_CBIndex(pDX, kHRef, m_hRef);
    DDX_CBIndex(pDX, kVRef, m_vRef);
    DDX_CBIndex(pDX, kWidthMode, m_widthMode);
    DDX_CBIndex(pDX, kHeightMode, m_heightMode);
    DDX_Radio(pDX, kFlowFirst, m_flow);
}

BOOL CFrameDlg::OnInitDialog()
{
    ReadFrame();
    m_hRefCombo.SubclassDlgItem(kHRef, this);
    m_vRefCombo.SubclassDlgItem(kVRef, this);
    m_widthCombo.SubclassDlgItem(kWidthMode, this);
    m_heightCombo.SubclassDlgItem(kHeightMode, this);
    Fill(m_hRefCombo, {14956, 14841, 14957}, m_hRef);
    Fill(m_vRefCombo, {14956, 14841, 14898}, m_vRef);
    Fill(m_widthCombo, {14647, 14959}, m_widthMode);
    Fill(m_heightCombo, {14647, 14958, 14959}, m_heightMode);
    CXHelpPropertyPage::OnInitDialog();
    if (m_pFrame && Chained(m_pFrame))
        m_heightCombo.EnableWindow(FALSE);
    if (CWnd* sheet = m_pSheet ? m_pSheet : GetParent())
        if (HWND apply = ::GetDlgItem(sheet->m_hWnd, kApplyNow))
            ::EnableWindow(apply, FALSE);
    m_bReady = true;
    return TRUE;
}

int CFrameDlg::HorizontalFor(int reference)
{
    CFrame* f = m_pFrame;
    if (!f)
        return m_posX;
    const INT left = f->GetLeft();
    const INT saveX = f->x, saveAnchor = f->hAnchor;
    const LONG_PTR saveRef = f->hRef;
    int result = left;
    f->x = 0;
    f->hAnchor = reference;
    if (reference == 2 && f->anchorBody) {
        CTextBody* body = f->anchorBody;
        // The column block of the paragraph level with the frame, then the column under it.
        VerticalFor(2);
        const int para = std::clamp(m_nAnchorParagraph, 0, std::max(0, body->paragraphs.GetCount() - 2));
        const int line = std::clamp<int>(body->paragraphs[para].firstLine, 0, std::max(0, body->lines.GetCount() - 1));
        const int block = std::max(0, body->FindColumnBlockAt(body->lines.GetCount() ? body->lines[line].start : 0));
        const ColumnBlock& b = body->columnBlocks[block];
        const int n = std::clamp(b.Columns(), 1, 6);
        int pos = left, column = 0;
        while (column < n - 1 && pos >= b.columns[column][0]) {
            pos -= b.columns[column][0] + b.columns[column][1];
            ++column;
        }
        m_nColumnCode = column + 10 * block;
        f->hRef = m_nColumnCode;
        result = left - f->GetLeft();
    } else if (reference != 2) {
        f->hRef = saveRef;
        result = left - f->GetLeft();
    }
    f->x = saveX;
    f->hAnchor = saveAnchor;
    f->hRef = saveRef;
    return result;
}

int CFrameDlg::VerticalFor(int reference)
{
    CFrame* f = m_pFrame;
    if (!f)
        return m_posY;
    const INT top = f->GetTop();
    const int firstPage = std::max(0, CFrame::FirstPage(f->GetPageRange(TRUE)));
    const INT saveY = f->y, saveAnchor = f->vAnchor;
    const LONG_PTR saveRef = f->vRef;
    int result = top;
    f->y = 0;
    f->vAnchor = reference;
    if (reference == 2 && f->anchorBody) {
        // The paragraph whose top lies nearest the frame's top (the first on ties).
        int best = -1;
        long long bestDistance = LLONG_MAX;
        for (int p = 0; p + 1 < f->anchorBody->paragraphs.GetCount(); ++p) {
            f->vRef = p;
            const long long distance = std::llabs(static_cast<long long>(top) - f->GetTop());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = p;
            }
        }
        m_nAnchorParagraph = std::max(best, 0);
        f->vRef = m_nAnchorParagraph;
        result = top - f->GetTop();
    } else if (reference != 2) {
        f->vRef = saveAnchor == 2 ? firstPage : saveRef;
        result = top - f->GetTop();
    }
    f->y = saveY;
    f->vAnchor = saveAnchor;
    f->vRef = saveRef;
    return result;
}

void CFrameDlg::Changed()
{
    SetModified(TRUE);
}

BOOL CFrameDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (m_bReady) {
        if (id == kVRef && code == CBN_SELCHANGE) {
            const int reference = m_vRefCombo.GetCurSel();
            if (reference >= 0) {
                m_posY = VerticalFor(reference);
                m_vRef = reference;
                m_editY.m_minimum = reference == 2 ? -10000 : 0;
                m_editY.SetValue(m_posY);
            }
            return TRUE;
        }
        if (id == kHRef && code == CBN_SELCHANGE) {
            const int reference = m_hRefCombo.GetCurSel();
            if (reference >= 0) {
                m_posX = HorizontalFor(reference);
                m_hRef = reference;
                m_editX.SetValue(m_posX);
            }
            return TRUE;
        }
        if (id == kDelete && code == BN_CLICKED) {
            OnDelete();
            return TRUE;
        }
        const bool edits = code == EN_CHANGE && (id == kPosX || id == kPosY || id == kDistX || id == kDistY ||
                                                 id == kSizeX || id == kSizeY);
        const bool flows = code == BN_CLICKED && (id == kFlowFirst || id == kFlowWrap || id == kFlowSecond);
        const bool modes = code == CBN_SELCHANGE && (id == kWidthMode || id == kHeightMode);
        if (edits || flows || modes)
            Changed();
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CFrameDlg::Apply()
{
    CFrame* f = m_pFrame;
    if (!f || m_bDeleted)
        return;
    const INT oldWrap = f->wrapAround, oldExcluded = f->wrapExcluded;
    const int firstPage = std::max(0, CFrame::FirstPage(f->GetPageRange(TRUE)));
    f->wrapAround = m_flow == 1;
    f->wrapExcluded = m_flow == 2;
    f->hAnchor = m_hRef;
    f->vAnchor = m_vRef;
    f->hPadding = m_distX;
    f->vPadding = m_distY;
    f->vRef = m_vRef == 2 ? m_nAnchorParagraph : firstPage;
    f->hRef = m_hRef == 2 ? m_nColumnCode : firstPage;
    f->SetLeft(m_posX);
    f->SetTop(m_posY);
    f->SetWidth(m_sizeX);
    f->SetHeight(m_sizeY);
    f->heightMode = m_heightMode;
    f->widthMode = m_widthMode;
    const bool flowChanged = oldWrap != f->wrapAround || oldExcluded != f->wrapExcluded;
    f->UpdateRect(flowChanged ? TRUE : FALSE);
    if (f->document) {
        f->document->LockLayout(0);
        if (flowChanged && f->anchorBody)
            f->anchorBody->ReformatAll();
        f->document->SetModifiedFlag(TRUE);
        f->document->LockLayout(1);
    }
}

void CFrameDlg::OnOK()
{
    Apply();
    CXHelpPropertyPage::OnOK();
}

BOOL CFrameDlg::OnApply()
{
    if (!UpdateData(TRUE))
        return FALSE;
    Apply();
    return CXHelpPropertyPage::OnApply();
}

void CFrameDlg::OnDelete()
{
    CFrame* f = m_pFrame;
    if (!f || !f->anchorBody)
        return;
    CWDocument* doc = f->document;
    auto* op = new CWOpFrame(f->anchorBody, f, 0);
    op->Redo();
    // Recorded, the step owns the frame; otherwise it frees it now.
    if (!(doc && doc->recordUndo == 1 && doc->undoStack && doc->undoStack->Push(op)))
        delete op;
    m_bDeleted = true;
    m_pFrame = nullptr;
    if (CWnd* sheet = m_pSheet ? m_pSheet : GetParent())
        sheet->PostMessage(WM_COMMAND, IDCANCEL, 0);
}

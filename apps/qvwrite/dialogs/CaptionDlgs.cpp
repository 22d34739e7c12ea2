#include "apps/qvwrite/dialogs/CaptionDlgs.h"

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/dialogs/InputDialogs.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfc/Array.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

namespace {
constexpr int kTypeRadios[4] = {55533, 55535, 55536, 55537};
constexpr UINT kKindNames[3] = {14739, 14807, 14721};

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}
} // namespace

CStringArray& CaptionLabelList()
{
    if (auto* app = DYNAMIC_DOWNCAST(CWApp, AfxGetApp()))
        return app->GetCaptionLabels();
    static CStringArray own;
    return own;
}

// ---- caption ----

CWDlgCaption::CWDlgCaption() : CXHelpDialog(IDD, nullptr) { m_bAutoCaption = CWOptions::Get().m_bAutoCaption; }
CWDlgCaption::~CWDlgCaption() = default;

void CWDlgCaption::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 55170, m_labels);
    DDX_Text(pDX, 55170, m_strLabel);
    DDX_Text(pDX, 55200, m_nStart);
    DDV_MinMaxInt(pDX, m_nStart, 0, 999);
    DDX_Radio(pDX, 55538, m_nNumbering);
    DDX_Check(pDX, 55173, m_bAutoCaption);
    DDX_Radio(pDX, 55174, m_nType);
}

BOOL CWDlgCaption::OnInitDialog()
{
    if (m_pBody != nullptr)
        if (auto* caption = dynamic_cast<GCaption*>(m_pBody->GetFieldAt(m_pBody->caretPos))) {
            m_strLabel = caption->m_strLabel;
            m_nStart = caption->m_nFixedNumber;
            m_nType = caption->m_nPlacement;
            m_nNumbering = caption->m_nFixedNumber > 0 ? 1 : 0;
        }
    CXHelpDialog::OnInitDialog();
    m_labels.ResetContent();
    const CStringArray& labels = CaptionLabelList();
    for (INT_PTR i = 0; i < labels.GetSize(); ++i)
        if (!labels[i].IsEmpty())
            m_labels.AddString(labels[i]);
    if (m_pBody == nullptr || m_strLabel.IsEmpty()) {
        m_labels.SetCurSel(0);
        CString first;
        m_labels.GetWindowText(first);
        if (first.IsEmpty())
            m_labels.SetWindowText(Load(14655));
    } else {
        m_labels.SetWindowText(m_strLabel);
    }
    return TRUE;
}

void CWDlgCaption::OnNewLabel()
{
    CWDlgNewLabel dlg;
    if (dlg.DoModal() != IDOK || dlg.m_strLabel.IsEmpty())
        return;
    if (m_labels.FindStringExact(-1, dlg.m_strLabel) >= 0) {
        // Already listed: only selected.
        for (int i = 0; i < m_labels.GetCount(); ++i) {
            CString entry;
            m_labels.GetLBText(i, entry);
            if (entry == dlg.m_strLabel)
                m_labels.SetCurSel(i);
        }
        return;
    }
    m_labels.SetCurSel(m_labels.AddString(dlg.m_strLabel));
    CaptionLabelList().Add(dlg.m_strLabel);
}

void CWDlgCaption::OnDeleteLabel()
{
    CString label;
    m_labels.GetWindowText(label);
    const int index = m_labels.FindStringExact(-1, label);
    if (index < 0)
        return;
    CString question = Load(14795) + u"[ " + label + u" ] ?";
    if (::MessageBoxW(m_hWnd, question.GetString(), Load(14796).GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_labels.DeleteString(UINT(index));
    CStringArray& labels = CaptionLabelList();
    for (INT_PTR i = 0; i < labels.GetSize(); ++i)
        if (labels[i] == label) {
            labels.RemoveAt(i);
            break;
        }
    m_labels.SetCurSel(0);
}

BOOL CWDlgCaption::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 55108: OnNewLabel(); return TRUE;
        case 55186: OnDeleteLabel(); return TRUE;
        case 55118: {
            CWDlgAutoCaption automatic;
            automatic.DoModal();
            return TRUE;
        }
        default: break;
        }
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CWDlgCaption::OnCancel()
{
    // The switch as it was left, whatever else the controls hold.
    if (m_hWnd != nullptr)
        m_bAutoCaption = IsDlgButtonChecked(55173) == BST_CHECKED;
    CXHelpDialog::OnCancel();
}

// ---- automatic captions ----

int CWDlgAutoCaption::SetOfEntry(int entry)
{
    static constexpr int kSets[3] = {1, 0, 2};
    return entry >= 0 && entry < 3 ? kSets[entry] : 1;
}

CWDlgAutoCaption::CWDlgAutoCaption() : CXHelpDialog(IDD, nullptr)
{
    const CWOptions& o = CWOptions::Get();
    for (int e = 0; e < 3; ++e) {
        const int set = SetOfEntry(e);
        const CWOptions::CaptionSet& s = o.m_captionSets[size_t(set)];
        m_entries[size_t(e)] = {s.placement, CString(s.label), o.m_bAutoCaptionKind[size_t(set)], s.useName, s.style};
    }
}

CWDlgAutoCaption::~CWDlgAutoCaption() = default;

BOOL CWDlgAutoCaption::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    m_kinds.SubclassWindow(::GetDlgItem(m_hWnd, 55254));
    m_labels.SubclassWindow(::GetDlgItem(m_hWnd, 55170));
    m_formats.SubclassWindow(::GetDlgItem(m_hWnd, 55171));
    for (UINT id : kKindNames)
        m_kinds.AddString(Load(id));
    const std::u16string formats(Load(14993).GetString());
    size_t at = 0;
    while (at <= formats.size()) {
        size_t comma = formats.find(u',', at);
        if (comma == std::u16string::npos)
            comma = formats.size();
        m_formats.AddString(formats.substr(at, comma - at).c_str());
        at = comma + 1;
    }
    const CStringArray& labels = CaptionLabelList();
    for (INT_PTR i = 0; i < labels.GetSize(); ++i)
        if (!labels[i].IsEmpty())
            m_labels.AddString(labels[i]);
    ShowKind();
    return TRUE;
}

void CWDlgAutoCaption::ShowKind()
{
    m_bShowing = true;
    m_nKind = m_kinds.GetCurSel();
    const bool none = m_nKind < 0 || m_nKind > 2;
    for (int id : {55533, 55535, 55536, 55537, 55170, 55156, 55157, 55171})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!none);
    const Entry shown = none ? Entry{-1, CString(), 0, 0, -1} : m_entries[size_t(m_nKind)];
    for (int k = 0; k < 4; ++k)
        CheckDlgButton(kTypeRadios[k], k == shown.type ? BST_CHECKED : BST_UNCHECKED);
    m_labels.SetWindowText(shown.label);
    CheckDlgButton(55156, shown.automatic ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(55157, shown.fromObject ? BST_CHECKED : BST_UNCHECKED);
    m_formats.SetCurSel(shown.format);
    m_bShowing = false;
}

void CWDlgAutoCaption::StoreKind()
{
    if (m_bShowing || m_nKind < 0 || m_nKind > 2)
        return;
    Entry& e = m_entries[size_t(m_nKind)];
    for (int k = 0; k < 4; ++k)
        if (IsDlgButtonChecked(kTypeRadios[k]) == BST_CHECKED)
            e.type = k;
    m_labels.GetWindowText(e.label);
    e.automatic = IsDlgButtonChecked(55156) == BST_CHECKED;
    e.fromObject = IsDlgButtonChecked(55157) == BST_CHECKED;
    e.format = m_formats.GetCurSel();
}

BOOL CWDlgAutoCaption::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == 55254 && code == LBN_SELCHANGE) {
        ShowKind();
        return TRUE;
    }
    const bool typeRadio = id == 55533 || id == 55535 || id == 55536 || id == 55537;
    if ((code == BN_CLICKED && (typeRadio || id == 55156 || id == 55157)) || (id == 55171 && code == CBN_SELCHANGE) ||
        (id == 55170 && code == CBN_KILLFOCUS)) {
        StoreKind();
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CWDlgAutoCaption::OnOK()
{
    StoreKind();
    CWOptions& o = CWOptions::Get();
    for (int e = 0; e < 3; ++e) {
        const int set = SetOfEntry(e);
        const Entry& entry = m_entries[size_t(e)];
        CWOptions::CaptionSet& s = o.m_captionSets[size_t(set)];
        s.placement = entry.type;
        s.label = entry.label.GetString();
        s.useName = entry.fromObject;
        s.style = entry.format;
        o.m_bAutoCaptionKind[size_t(set)] = entry.automatic;
    }
    CXHelpDialog::OnOK();
}

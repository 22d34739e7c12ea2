/*
 * Edits an effect's words, font and rotation. When the page opens, one pass over the installed
 * fonts fills m_fonts and the face list together. RefreshFromEffect carries the effect into
 * members and controls; the change handlers go the other way, from control to effect, and then
 * refresh the preview. m_bLoading keeps the text and rotation handlers from taking the page's own
 * loading for user edits.
 */
#include "libs/pagefx/pages/FontPage.h"

#include "libs/pagefx/effect/FX.h"
#include "libs/pagefx/templates/PredefinedEffects.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/win/CodePage.h"

#include <string>

namespace {

constexpr int IDC_TEXT = 16015, IDC_FACES = 16016, IDC_SCRIPTS = 16018, IDC_BOLD = 16032, IDC_ITALIC = 16034,
              IDC_ROTATION = 16073, IDC_SPIN = 16053;

// Shows the wait cursor for as long as the object lives. The destructor restores the previous one
// on every way out, including the early returns of OnFaceChanged.
struct Waiting {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ~Waiting() { SetCursor(previous); }
};

// Takes an optional sign and the digits right after it and stops at the first other character:
// "-15x" gives -15, while empty text or "abc" gives 0.
int LeadingInt(const CString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.GetLength() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long v = 0;
    // The bound is tested before each digit, so v can reach 999999999 at most and still fits an
    // int; "1234567890" stops at 123456789.
    while (i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9' && v < 100000000)
        v = v * 10 + (text[i++] - u'0');
    return int(negative ? -v : v);
}

} // namespace

BEGIN_MESSAGE_MAP(CMyEdit, CEdit)
    ON_MESSAGE(WM_INPUTLANGCHANGEREQUEST, &CMyEdit::OnInputLangChangeRequest)
END_MESSAGE_MAP()

LRESULT CMyEdit::OnInputLangChangeRequest(WPARAM, LPARAM lParam)
{
    // The requested layout arrives in lParam. Activating it here and returning without the default
    // handling leaves the edit no chance to turn the switch down.
    ActivateKeyboardLayout(reinterpret_cast<HKL>(lParam), 0);
    return 0;
}

BEGIN_MESSAGE_MAP(CFXFontDialog, CWXDialog)
    ON_EN_CHANGE(IDC_TEXT, &CFXFontDialog::OnTextChanged)
    ON_LBN_SELCHANGE(IDC_FACES, &CFXFontDialog::OnFaceChanged)
    ON_LBN_SELCHANGE(IDC_SCRIPTS, &CFXFontDialog::OnScriptChanged)
    ON_BN_CLICKED(IDC_BOLD, &CFXFontDialog::OnBold)
    ON_BN_CLICKED(IDC_ITALIC, &CFXFontDialog::OnItalic)
    ON_EN_CHANGE(IDC_ROTATION, &CFXFontDialog::OnRotation)
END_MESSAGE_MAP()

CFXFontDialog::CFXFontDialog(CFX* effect, CWnd* pParent) : CWXDialog(4044, effect, pParent) { LoadFromEffect(); }

CFXFontDialog::~CFXFontDialog() = default;

// Touches only members, so the constructor can call it before a window exists; UpdateData(FALSE)
// must follow to reach the controls.
void CFXFontDialog::LoadFromEffect()
{
    m_strText = m_pFX->m_strText;
    // Every weight but 400 counts as bold: 700 ticks the box, 400 clears it.
    m_nBold = m_pFX->m_lf.lfWeight != 400;
    m_nItalic = m_pFX->m_lf.lfItalic;
    m_strRotation.Format(u"%d", m_pFX->GetRotationAngle());
}

// One exchange moves all four fields, so UpdateData(TRUE) in a handler reads them all, although
// the handler passes only its own field to the effect.
void CFXFontDialog::DoDataExchange(CDataExchange* pDX)
{
    CWXDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEXT, m_strText);
    DDX_Check(pDX, IDC_BOLD, m_nBold);
    DDX_Check(pDX, IDC_ITALIC, m_nItalic);
    DDX_Text(pDX, IDC_ROTATION, m_strRotation);
}

BOOL CFXFontDialog::OnInitDialog()
{
    // Filling the controls can raise change notifications, which must not be written back into the
    // effect.
    m_bLoading = true;
    m_edit.SubclassDlgItem(IDC_TEXT, this);
    CWXDialog::OnInitDialog();
    HWND spin = ::GetDlgItem(m_hWnd, IDC_SPIN);
    ::SendMessageW(spin, UDM_SETRANGE32, 0, 359);
    // The arrows step by 15 degrees at first and by 30 once held for five seconds.
    UDACCEL accel[2] = {{0, 15}, {5, 30}};
    ::SendMessageW(spin, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(accel));
    ::SendMessageW(spin, UDM_SETPOS32, 0, m_pFX->GetRotationAngle());
    // OnRotation ignores edits until this is set, so setting up the range and position above
    // cannot change the effect.
    m_bSpin = spin != nullptr;

    HDC dc = ::GetDC(m_hWnd);
    LOGFONTW lf{};
    // With this charset and an empty face name, Windows reports every face once for each script it
    // supports, which is why the callback must merge repeats.
    lf.lfCharSet = DEFAULT_CHARSET;
    struct Context {
        CFXFontDialog* self;
        HWND faces;
    } ctx{this, ::GetDlgItem(m_hWnd, IDC_FACES)};
    EnumFontFamiliesExW(
        dc, &lf,
        [](const LOGFONTW* plf, const TEXTMETRICW*, DWORD, LPARAM lp) -> int {
            auto* c = reinterpret_cast<Context*>(lp);
            auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(plf);
            // Skips names that are empty or start with a blank or control character. Returning 1
            // continues the enumeration; 0 would end it.
            if (elf->elfFullName[0] <= u' ')
                return 1;
            CString face(plf->lfFaceName);
            UCFontScriptData script{CString(elf->elfScript), plf->lfCharSet};
            // A known face only gains the script, and only if no earlier one has the same charset,
            // so the face is listed once.
            for (UCFontData& f : c->self->m_fonts)
                if (f.face == face) {
                    for (const auto& s : f.scripts)
                        if (s.charset == script.charset)
                            return 1;
                    f.scripts.push_back(script);
                    return 1;
                }
            // A face that cannot show the current text is left out; empty text lets every face in.
            // The test uses the text at opening, and later typing does not rebuild the list.
            if (!c->self->m_strText.IsEmpty() && !FontCoversText(face, c->self->m_strText, DEFAULT_CHARSET))
                return 1;
            c->self->m_fonts.push_back({{script}, face});
            ::SendMessageW(c->faces, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.GetString()));
            return 1;
        },
        reinterpret_cast<LPARAM>(&ctx), 0);
    ::ReleaseDC(m_hWnd, dc);
    m_bLoading = false;
    // Must come after the enumeration, because the face is selected by looking it up in m_fonts.
    RefreshFromEffect();
    return TRUE;
}

// Ignores case. The pointer leads into m_fonts, so it holds only until that vector changes.
const UCFontData* CFXFontDialog::Find(const CString& face) const
{
    for (const UCFontData& f : m_fonts)
        if (f.face.CompareNoCase(face) == 0)
            return &f;
    return nullptr;
}

// OnScriptChanged uses the list position as an index into the face's scripts, so the list has to
// keep the order in which they are added here.
void CFXFontDialog::FillScripts(const CString& face)
{
    const UCFontData* f = Find(face);
    if (!f)
        return;
    HWND scripts = ::GetDlgItem(m_hWnd, IDC_SCRIPTS);
    ::SendMessageW(scripts, LB_RESETCONTENT, 0, 0);
    // Stays -1 when the face lacks the effect's charset, which leaves the list without a
    // selection.
    int select = -1;
    for (size_t i = 0; i < f->scripts.size(); ++i) {
        ::SendMessageW(scripts, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f->scripts[i].name.GetString()));
        if (f->scripts[i].charset == m_pFX->GetFontScript() && select < 0)
            select = int(i);
    }
    ::SendMessageW(scripts, LB_SETCURSEL, WPARAM(select), 0);
}

void CFXFontDialog::RefreshFromEffect()
{
    LoadFromEffect();
    if (!m_hWnd)
        return;
    m_bLoading = true;
    HWND faces = ::GetDlgItem(m_hWnd, IDC_FACES);
    CString face = m_pFX->GetFontName();
    if (!Find(face)) {
        ::SendMessageW(faces, LB_SETCURSEL, WPARAM(-1), 0);
        ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SCRIPTS), LB_RESETCONTENT, 0, 0);
    } else {
        // Looked up by text, since the position in the list box need not match the index in
        // m_fonts.
        LRESULT i = ::SendMessageW(faces, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(face.GetString()));
        ::SendMessageW(faces, LB_SETCURSEL, WPARAM(i), 0);
        FillScripts(face);
    }
    UpdateData(FALSE);
    m_bLoading = false;
}

void CFXFontDialog::OnTextChanged()
{
    if (m_bLoading)
        return;
    Waiting wait;
    UpdateData(TRUE);
    m_pFX->SetText(m_strText);
    RefreshPreview();
}

void CFXFontDialog::OnFaceChanged()
{
    Waiting wait;
    HWND faces = ::GetDlgItem(m_hWnd, IDC_FACES);
    int i = int(::SendMessageW(faces, LB_GETCURSEL, 0, 0));
    if (i < 0)
        return;
    char16_t name[LF_FACESIZE + 1] = {};
    // The buffer holds LF_FACESIZE characters plus the terminator, so a longer entry is refused
    // before it is copied.
    if (::SendMessageW(faces, LB_GETTEXTLEN, WPARAM(i), 0) > LF_FACESIZE)
        return;
    ::SendMessageW(faces, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
    // The name goes in first because OnScriptChanged finds the font through the effect's name; the
    // script list must then be filled before its selection is read.
    m_pFX->SetFontName(CString(name));
    FillScripts(CString(name));
    OnScriptChanged();
    RefreshPreview();
}

void CFXFontDialog::OnScriptChanged()
{
    HWND faces = ::GetDlgItem(m_hWnd, IDC_FACES), scripts = ::GetDlgItem(m_hWnd, IDC_SCRIPTS);
    int f = int(::SendMessageW(faces, LB_GETCURSEL, 0, 0)), s = int(::SendMessageW(scripts, LB_GETCURSEL, 0, 0));
    // After a change to a face without the effect's charset, no script is selected, so the effect
    // keeps the charset it had.
    if (f < 0 || s < 0)
        return;
    const UCFontData* font = Find(m_pFX->GetFontName());
    if (!font || size_t(s) >= font->scripts.size())
        return;
    m_pFX->SetFontScript(font->scripts[size_t(s)].charset);
    RefreshPreview();
}

void CFXFontDialog::OnBold()
{
    Waiting wait;
    UpdateData(TRUE);
    m_pFX->SetBold(m_nBold);
    RefreshPreview();
}

void CFXFontDialog::OnItalic()
{
    Waiting wait;
    UpdateData(TRUE);
    m_pFX->SetItalic(m_nItalic);
    RefreshPreview();
}

void CFXFontDialog::OnRotation()
{
    if (!m_bSpin || m_bLoading)
        return;
    UpdateData(TRUE);
    m_pFX->SetRotationAngle(LeadingInt(m_strRotation));
    RefreshPreview();
}

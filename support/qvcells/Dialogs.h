// The engine's dialogs: the function picker, the number-format choice (an engine a page or a
// dialog hosts) and the protection password. Their templates are resources of the engine.
#pragma once

#include "platform/mfcui/Dialog.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/NumberFormat.h"

#include <memory>
#include <string>
#include <vector>

// Template and control ids.
enum : UINT {
    IDD_CC_FUNCTION = 30100,
    IDC_CC_FNCATEGORY = 30101,
    IDC_CC_FNLIST = 30102,
    IDC_CC_FNDESC = 30103,
    IDS_CC_CATEGORY_ALL = 30110, // then one string per category (30111..30120)
    IDD_CC_NUMBER = 30200,
    IDD_CC_NUMPANEL = 30210, // + category index
    IDC_CC_NFCATEGORIES = 1027,
    IDC_CC_NFPLACEHOLDER = 1025,
    IDC_CC_NFDECIMALS = 30220,
    IDC_CC_NFTHOUSANDS = 30221,
    IDC_CC_NFNEGATIVE = 30222,
    IDC_CC_NFCURRENCY = 30223,
    IDC_CC_NFDATE = 30224,
    IDC_CC_NFTIME = 30225,
    IDC_CC_NFCUSTOM = 30226,
    IDC_CC_NFPREVIEW = 30230,
    IDS_CC_NFCATEGORY = 30240, // + category index (10 strings)
    IDD_CC_PROTECT = 30300,
    IDC_CC_PASSWORD = 30301,
    IDC_CC_CONFIRM = 30302,
    IDS_CC_PASSWORD_MISMATCH = 30310,
};

// The module that holds the engine's templates and strings.
HINSTANCE QvcellsResourceHandle();

class CCFunctionDialog : public CDialog {
public:
    explicit CCFunctionDialog(CWnd* parent = nullptr, cells::CTX* ctx = nullptr);
    ~CCFunctionDialog() override;
    // After OK: the function's name with its argument placeholders ("SUM(number1;...)") in
    // the list separator of the context's locale, and its description's string id.
    const std::u16string& GetFunctionText() const { return m_text; }
    UINT GetDescriptionId() const { return m_descId; }
    DWORD GetFunctionId() const { return m_id; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillList();
    void ShowDescription();
    const CCFunc* Selected() const;
    cells::CTX* m_ctx;
    std::u16string m_text;
    UINT m_descId = 0;
    DWORD m_id = 0;
    std::vector<const CCFunc*> m_shown;
};

// The number-format choice: categories (General, Number, Currency, Percent, Fraction,
// Scientific, Time, Date, Logical, Custom), a panel of options per category and a preview.
class CCNumberDialogEngine {
public:
    enum { CategoryCount = 10, CustomCategory = 9 };
    explicit CCNumberDialogEngine(cells::CTX& ctx);
    virtual ~CCNumberDialogEngine();

    // The format to start from; `uniform` false means the selection mixes formats (no category
    // is chosen then).
    void InitData(const CCNumberFormat& format, BOOL uniform);
    // The sample the preview shows.
    void SetValue(double sample) { m_sample = sample; }
    // TRUE with the chosen format when a category was chosen.
    BOOL ExtractData(CCNumberFormat& format) const;

    // Hooks of the host window.
    BOOL DoInitDialog();
    void UpdateFormatMember();
    void DoOK();
    void DoSelChangeNumberFormats();
    void DrawPreview();
    // A control of the shown category's panel changed (typed into, clicked, chosen from): the
    // panel's state becomes the format and the preview shows the sample in it. Nothing while
    // the engine itself fills the panel.
    void OnPanelChanged();
    // The window the engine's controls live in.
    virtual CWnd* GetHostWnd() = 0;

    int GetCategory() const { return m_category; }
    BOOL IsCategoryChosen() const { return m_chosen; }
    BOOL IsCustom() const { return m_custom; }
    const CCNumberFormat& GetFormat() const { return m_format; }

protected:
    void ShowPanel(int category);
    void LoadPanel(int category);
    int CategoryOf(const CCNumberFormat& f) const;

    cells::CTX& m_ctx;
    CCNumberFormat m_format;
    double m_sample = -1234.5678;
    short m_category = -1;
    BOOL m_chosen = FALSE;
    BOOL m_custom = FALSE;
    std::vector<std::unique_ptr<CDialog>> m_panels;
    CDialog* m_current = nullptr;
    bool m_loading = false;
};

class CCNumberDialog : public CDialog, public CCNumberDialogEngine {
public:
    explicit CCNumberDialog(cells::CTX& ctx, CWnd* parent = nullptr);
    ~CCNumberDialog() override;
    CWnd* GetHostWnd() override { return this; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The sheet-protection password: a new password twice to protect, once to unprotect.
class CCProtectDialog : public CDialog {
public:
    enum Mode { Protect, Unprotect };
    explicit CCProtectDialog(CWnd* parent = nullptr, Mode mode = Protect);
    ~CCProtectDialog() override;
    std::u16string GetPasswordText() const { return m_password; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    Mode m_mode;
    std::u16string m_password;
};

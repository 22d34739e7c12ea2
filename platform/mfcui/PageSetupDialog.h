// The page setup common dialog: paper size, orientation and margins in a PAGESETUPDLG record.
// With a custom template (PSD_ENABLEPAGESETUPTEMPLATE) the dialog is that template, whose
// controls of the common dialog are served here: portrait and landscape (1056, 1057), the paper
// list (1137) and the four margin edits (1155 left, 1156 top, 1157 right, 1158 bottom, in
// millimetres or inches by the record's unit flag). Without one, a user at the display gets the
// common dialog's own form with those controls; headless, the test script answers the dialog
// named "Page Setup" (values 1155..1158 the margins, 1056/1057 the orientation, 1137 the paper's
// index in the list).
// The printer: with PSD_RETURNDEFAULT nothing is shown and the default printer's DEVNAMES and
// DEVMODE come back in the record (when it held none), with its paper and orientation. A record
// that holds a DEVMODE starts from its orientation and paper, and OK writes them back into it.
#pragma once

#include "platform/mfcui/Dialog.h"

#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_INWININIINTLMEASURE 0x00000000
#define PSD_MINMARGINS 0x00000001
#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_DISABLEMARGINS 0x00000010
#define PSD_DISABLEPRINTER 0x00000020
#define PSD_NOWARNING 0x00000080
#define PSD_DISABLEORIENTATION 0x00000100
#define PSD_DISABLEPAPER 0x00000200
#define PSD_RETURNDEFAULT 0x00000400
#define PSD_SHOWHELP 0x00000800
#define PSD_ENABLEPAGESETUPHOOK 0x00002000
#define PSD_ENABLEPAGESETUPTEMPLATE 0x00008000
#define PSD_ENABLEPAGESETUPTEMPLATEHANDLE 0x00020000
#define PSD_ENABLEPAGEPAINTHOOK 0x00040000
#define PSD_DISABLEPAGEPAINTING 0x00080000
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

typedef struct tagPSDW {
    DWORD lStructSize;
    HWND hwndOwner;
    HANDLE hDevMode;
    HANDLE hDevNames;
    DWORD Flags;
    POINT ptPaperSize;
    RECT rtMinMargin;
    RECT rtMargin;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void* lpfnPageSetupHook;
    void* lpfnPagePaintHook;
    LPCWSTR lpPageSetupTemplateName;
    HANDLE hPageSetupTemplate;
} PAGESETUPDLGW, *LPPAGESETUPDLGW;

class CPageSetupDialog : public CDialog {
    DECLARE_DYNAMIC(CPageSetupDialog)
public:
    // A4 portrait with 25 mm margins and 5 mm minimum margins, in the unit the flags name
    // (hundredths of a millimetre unless thousandths of an inch are asked for).
    explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INWININIINTLMEASURE, CWnd* pParentWnd = nullptr);
    ~CPageSetupDialog() override;

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
    void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;
    // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE (the printer setting the dialog keeps).
    int GetOrientation() const { return m_nOrientation; }
    void SetOrientation(int orientation) { m_nOrientation = orientation; }
    // The DMPAPER_ code of the paper chosen in the list; 0 while none was chosen.
    int GetPaperCode() const { return m_nPaperCode; }
    // Locked pointer into m_psd.hDevMode; null when there is none.
    struct _devicemodeW* GetDevMode() const;

    PAGESETUPDLGW m_psd;

protected:
    // The common dialog's own reaction to its controls; a template dialog's handlers run after.
    virtual void OnOrientationChanged(int orientation);
    virtual void OnPaperChanged(int index);
    // Millimetres (or inches) of one record unit.
    double UnitsPerRecord() const;
    void ShowMargins();
    void ReadMargins();
    // The list entry of the current paper: its code, else its size; -1 for none of the list.
    int CurrentPaperIndex() const;

    int m_nOrientation = DMORIENT_PORTRAIT;
    int m_nPaperCode = 0;

private:
    // The default printer's handles into the record; FALSE when there is no printer.
    BOOL ReturnDefault();
    void TakeDevMode();
    void WriteDevMode() const;
};

// The date and time dialog: a date/time field's language, calendar and one of the system's date
// and time formats for them, or a custom format, written into a copy of the field as its code.
#pragma once

#include "apps/qvwrite/fields/DateTime.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <memory>

class CWView;

class CWDateTimeDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14110 };
    // Works on a copy of the field; the main window is the parent.
    explicit CWDateTimeDlg(const GDateTime& field, CWnd* pParent = nullptr);
    ~CWDateTimeDlg() override;

    BOOL OnInitDialog() override;
    // A custom format holding "#" is refused with a message: the field would read it only up to
    // that character.
    void OnOK() override;
    void OnCancel() override;

    // After OK the edited copy (the caller takes it); none after Cancel.
    std::unique_ptr<GDateTime> TakeField() { return std::move(m_field); }
    // After OK: insert the field itself rather than its current text.
    BOOL m_bAsField = TRUE;

    std::unique_ptr<GDateTime> m_field;
    CListBox m_dates;
    CListBox m_times;
    CComboBox m_language;
    CComboBox m_calendar;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool Checked(int id) const;
    void FillLanguages();
    void SelectKeyboardLanguage();
    void FillCalendars(LCID lcid, INT wanted);
    void FillDates(LCID lcid, INT calendar, const CString& fieldFormat);
    void FillTimes(LCID lcid, const CString& fieldFormat);
    void EnableCustom();
    void OnLanguageChanged();
    LCID SelectedLocale() const;
    INT SelectedCalendar() const;
    // Writes the choice into the working copy: picture and code.
    void BuildField();
};

// The double-click hook of date/time objects (CTextBody::dateTimeDialog): runs the dialog on a
// copy of the field.
INT_PTR RunDateTimeDialog(const GDateTime& field, CWView* view, std::unique_ptr<GDateTime>& result, BOOL& asField);
// Installs RunDateTimeDialog as the text body's hook; the program does it at start-up.
void InstallDateTimeDialog();

// GDateTime: the current date, time or both, formatted from a picture of the program's tokens
// or, with a locale set, from Windows date and time formats of that locale.
#pragma once

#include "apps/qvwrite/fields/Field.h"

class GDateTime : public GField {
public:
    GDateTime(int pos = 0, CTextBody* body = nullptr);
    GDateTime(const GDateTime& source);
    ~GDateTime() override;

    // Rebuilds the picture from the weekday, date and time choices.
    void BuildPicture();
    // Parses "#lcid", "#calid", "#df" and "#tf" switches (each value runs to the next '#').
    void ParseFormatCode(const CString& switches);
    // Sets the picture from a Word date field code ("\@ \"dddd, MMMM d\"") and updates; an
    // empty code changes nothing.
    void SetWordPicture(const CString& code);
    // The date format and the time format in their order, without separator.
    CString GetLocaleFormat() const;
    // The text for now; without a locale it also records the time in m_tTime.
    CString FormatText();

    void Update() override;
    const char16_t* GetText(int page) override;
    GField* Clone() override;
    GField* Duplicate() const override;
    // Short reads throw CArchiveException; Load rebuilds the picture.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    void LoadOld(CArchive& ar) override;
    void StoreOld(CArchive& ar) override;

    // The clock every date field reads: seconds since 1970 (UTC); -1 returns to the system
    // clock. Local time follows the process's time zone.
    static void SetClockForTesting(LONGLONG now);
    static LONGLONG Now();

    static constexpr int MaxText = 47;

    CString m_strPicture;
    CString m_strSwitches;
    INT m_nLCID = -1;
    INT m_nCalendar = -1;
    CString m_strDateFormat;
    CString m_strTimeFormat;
    BYTE m_bDateFirst = 1;
    BYTE m_nWeekday = 0;
    SHORT m_nDateStyle = 0;
    BYTE m_bDate = 1;
    SHORT m_nTimeStyle = 0;
    BYTE m_bTime = 0;
    LONGLONG m_tTime = 0;
    char16_t m_szText[MaxText + 1] = {};

private:
    void LoadRecord(CArchive& ar, BOOL old);
    void StoreRecord(CArchive& ar, BOOL old);
};

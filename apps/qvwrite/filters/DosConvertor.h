// The older text exchange format (.XTX): DOS text with in-band formatting codes, document
// settings (headers, footers, tab stops, justification) and cells with formulas and number
// formats, read into a new document. A protected file is scrambled behind a plain prefix; its
// scrambling is obfuscation, not protection.
#pragma once

#include "apps/qvwrite/dialogs/InputDialogs.h"

#include "platform/win/WinDef.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class CWDocument;
class CTextBody;
class CWFilterProgress;
class GCell;

// The one-byte mask and the 8-byte mixing table of protected files. Ours by default; files
// written with other values open once those are set here.
struct XtxScrambling {
    BYTE mask = 0xA5;
    std::array<BYTE, 8> mixing{0x1B, 0x2D, 0x37, 0x41, 0x53, 0x65, 0x79, 0x8F};
};
XtxScrambling& XtxScramblingSetting();

// The password as a protected file stores it: at most 8 characters, each upper-cased, mixed with
// the table and kept within 32..255.
std::string ScrambleXtxPassword(std::string_view typed, const XtxScrambling& scrambling);

// 4 when the extension is not ".XTX" (any case), 2 when the file is not protected, 1 when the
// password was right and the unscrambled copy has been written (its path in copy, in a private
// folder of its own that RemoveUnlockedCopy deletes), 0 when the file is refused (missing file,
// wrong password, cancelled, copy not writable; each but Cancel after its message).
int UnlockProtectedText(const CString& path, CString& copy);
// Deletes the copy UnlockProtectedText made and its folder; nothing for an empty path.
void RemoveUnlockedCopy(const CString& copy);

// Shows the password dialog for the file: 1 with at most 8 characters in out after OK, 0 after
// Cancel.
int AskDocumentPassword(const CString& path, std::string& out, const CString& prompt);

// The password dialog: the file's path as its caption, string 14624 as its prompt and a
// password-style edit control.
class CWPasswordDialog : public CWInputDlg {
public:
    explicit CWPasswordDialog(const CString& path, CWnd* pParent = nullptr);
    ~CWPasswordDialog() override;
    BOOL OnInitDialog() override;
};

class GDosConvertor {
public:
    static constexpr int Success = 0;
    static constexpr int Failure = 2;
    // The pending text is inserted in pieces of at most this many bytes.
    static constexpr size_t PendingSize = 10000;
    // Names, formulas and format texts of cells are cut to this many characters.
    static constexpr size_t MaxCellText = 249;
    // Larger files are refused: no document of the format comes near.
    static constexpr size_t MaxFileSize = 64u << 20;

    // Reads the open file as text (carriage return and line feed as one line feed, Ctrl-Z ends
    // the data); the file stays the caller's.
    GDosConvertor(std::FILE* file, CWDocument* document);
    // The data as the text-mode read gives it.
    GDosConvertor(std::string_view data, CWDocument* document);
    virtual ~GDosConvertor();
    GDosConvertor(const GDosConvertor&) = delete;
    GDosConvertor& operator=(const GDosConvertor&) = delete;

    // Long-date kind 2 and short-date kind 2.
    virtual void SetDefaults();
    // The date styles of "LIBRARY2.XQV" in the program's folder; the defaults without it or
    // when its signature line is wrong. Answers 1.
    int ReadLibrary();
    int ReadLibraryFrom(const std::u16string& folder);
    // The whole import: Success, or Failure (after message 14617 for a damaged settings
    // section, or for a file too large); text inserted before a failure stays.
    int Import();

    BYTE LongDateKind() const { return m_longDate; }
    BYTE ShortDateKind() const { return m_shortDate; }

private:
    struct Marker {
        int line = 0;
        int ordinal = 0;
        std::string name;
        std::string formula;
        std::string format;
        bool hasFormat = false;
        GCell* cell = nullptr; // not owned: the body owns inserted fields
    };
    struct Line {
        size_t start = 0;
        size_t end = 0;
    };

    std::vector<Line> SettingsLines() const;
    std::vector<Line> FormatLines() const;
    bool HeaderPass();
    bool SettingsPass();
    void MarkerPass();
    void DefinitionPass();
    void ReadBody();
    void InsertHeaderFooterPart(CTextBody* body, std::string_view part);
    void SetBodyTabs();
    void AppendChar(CTextBody* body, BYTE c);
    void FlushText(CTextBody* body);
    void InsertCell(Marker& marker);
    void Progress(int pass, size_t at);

    CWDocument* m_doc = nullptr;
    std::string m_data;
    bool m_tooLarge = false;
    BYTE m_longDate = 2;
    BYTE m_shortDate = 2;
    std::vector<Marker> m_markers;
    std::vector<int> m_pictures;
    bool m_firstHeader = false;
    bool m_firstFooter = false;
    std::string m_pending;
    std::vector<BYTE> m_tabs, m_decimalTabs;
    bool m_tabsKey = false, m_decimalTabsKey = false;
    CWFilterProgress* m_progress = nullptr; // not owned
};

// The document's open path for .XTX files: unlocks a protected file, reads the settings library
// and imports; FALSE when the file was refused or the import failed (after message 14636).
BOOL OpenLegacyTextDocument(CWDocument& document, const CString& path);

// CPText: the text of one slide object: the characters, the character, paragraph and language
// runs, the ruler and the rich (RTF) form. Edits are recorded as undo steps of the document.
#pragma once

#include "apps/qvshow/doc/UndoCommand.h"
#include "apps/qvshow/text/ClickLink.h"
#include "apps/qvshow/text/TextBuffer.h"
#include "apps/qvshow/text/TextFormats.h"
#include "platform/mfc/CmdTarget.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CPDoc;

// Who holds a text: the text reaches the document's undo history through it.
struct IPTextOwner {
    virtual CPDoc* GetTextDocument() = 0;

protected:
    ~IPTextOwner() = default;
};

struct CPWord {
    int start = 0;
    int end = 0; // inclusive
    int language = 0;
    std::u16string text;
};

class CPText : public CCmdTarget, public CPTextBufferImpl, public IPUndoCommandProvider {
public:
    enum : DWORD {
        kPlainGiven = 0x01,
        kRichCurrent = 0x02,
        kTypeSet = 0x04,
        kRunsCurrent = 0x08,
        kPlainCurrent = 0x10,
        kWordsCurrent = 0x20,
        kShapeText = 0x200,
    };
    enum : int { kUndoGroup = 769, kUndoText = 770, kUndoCharRuns = 771, kUndoParaRuns = 772, kUndoLanguageRuns = 773 };
    // Case modes (the editor's command ids).
    enum : int { kSentenceCase = 42101, kLowerCase = 42102, kUpperCase = 42103, kTitleCase = 42104, kToggleCase = 42105 };

    CPText();
    ~CPText() override;
    // A new text of the same kind with the text, character and paragraph runs, rich form, owner
    // and flags; the caller owns it.
    virtual CPText* Clone() const;

    void SetOwner(IPTextOwner* owner) { m_owner = owner; }
    IPTextOwner* GetOwner() const { return m_owner; }
    DWORD Flags() const { return m_flags; }
    void SetFlags(DWORD set, DWORD clear) { m_flags = (m_flags | set) & ~clear; }

    // ---- text ----
    void StoreText(std::u16string_view text);
    const std::u16string& GetString() const { return m_copy; }
    const std::u16string& GetStoredText() const { return m_text; }
    int Length() const { return int(m_copy.size()); }
    // Inclusive; empty for a bad range.
    std::u16string GetSubstring(int first, int last) const;
    // Recorded (770).
    void ChangeText(std::u16string_view text);
    // After an edit from `before` to the present text: the paragraph runs follow it (those after
    // the changed stretch move with it, text put in where a run starts joins that run), recorded.
    // Nothing without runs.
    void MoveParaRuns(std::u16string_view before);
    // Inclusive range, last clamped to the text; false (nothing changes) for a bad range.
    bool ReplaceRange(int first, int last, std::u16string_view replacement);
    // The field's value in place of its placeholder in the shown copy (an empty value is a space).
    void InsertFieldText(std::u16string_view value);
    void SetFieldPosition(int position) { m_fieldPosition = position; }
    int FieldPosition() const { return m_fieldPosition; }
    // What the field at the field position shows: unknown (a slide number, or a date in a date
    // placeholder), the slide's number, or the date.
    enum class FieldKind { Unknown, SlideNumber, Date };
    void SetFieldKind(FieldKind kind) { m_fieldKind = kind; }
    FieldKind GetFieldKind() const { return m_fieldKind; }
    // The file's format of a date field: a package's datetime number, 100 + a date and time
    // field's format index, -1 for the header and footer settings' format; 0 when none is known.
    void SetFieldFormat(int format) { m_fieldFormat = format; }
    int FieldFormat() const { return m_fieldFormat; }
    // The field record a .ppt gave an unknown field (a header's 4089, a footer's 4090); 0 for none.
    void SetFieldRecord(int record) { m_fieldRecord = record; }
    int FieldRecord() const { return m_fieldRecord; }
    // The stretches [start, end) that are hyperlinks: shown underlined in the scheme's hyperlink
    // colour over their runs. Changing the text drops them (their places no longer hold).
    void SetLinkRanges(std::vector<std::pair<int, int>> ranges) { m_links = std::move(ranges); }
    const std::vector<std::pair<int, int>>& LinkRanges() const { return m_links; }
    // The click and pointer-over actions of stretches of the text, as a file gave them. An edit
    // moves them with their text; one whose text is deleted whole goes.
    void SetClickLinks(std::vector<CPTextClickLink> links) { m_clickLinks = std::move(links); }
    const std::vector<CPTextClickLink>& ClickLinks() const { return m_clickLinks; }
    // Stretches [start, end) whose size a file gave finer than the whole points the runs keep
    // (hundredths of a point), held for the text they were read with: a save writes such a size
    // again over a run still at its whole points, as long as the text is the same.
    struct KeptSize {
        int start = 0;
        int end = 0;
        int hundredths = 0;
    };
    void SetKeptSizes(std::vector<KeptSize> sizes);
    // The kept size over all of [start, end) whose whole points are `points`; 0 for none.
    int KeptSizeOver(int start, int end, int points) const;
    void SetRichStream(std::span<const BYTE> bytes);
    int CountParagraphs() const;
    std::vector<std::pair<int, int>> GetParagraphRanges() const;

    // ---- runs ----
    const std::vector<CharRun>& CharRuns() const { return m_charRuns; }
    const std::vector<ParaRun>& ParaRuns() const { return m_paraRuns; }
    const std::vector<LanguageRun>& LanguageRuns() const { return m_languageRuns; }
    // Out of range: only the format is emptied.
    void GetCharRun(int index, CharRun& out) const;
    void GetParaRun(int index, ParaRun& out) const;
    void GetLanguageRun(int index, LanguageRun& out) const;
    std::vector<CharRun> GetCharRunsInRange(int first, int last) const;
    ParaRun GetParaFormatAt(int first, int last) const;
    int GetLanguageAt(int first, int last) const;
    void AddCharRun(const CharRun& run);
    void AddParaRun(const ParaRun& run);
    void SetCharRuns(const std::vector<CharRun>& runs);
    void SetParaRuns(const std::vector<ParaRun>& runs);
    void SetLanguageRuns(const std::vector<LanguageRun>& runs);
    void ClearCharRuns();
    void ClearParaRuns();
    // The filter's import: runs and shown text replaced without undo; runs become current.
    void AppendLanguageRun(const LanguageRun& run) { m_languageRuns.push_back(run); }
    void ReplaceRunsForImport(std::vector<CharRun> chars, std::vector<ParaRun> paras)
    {
        m_charRuns = std::move(chars);
        m_paraRuns = std::move(paras);
        m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent);
    }
    void ReplaceShownText(std::u16string_view copy) { m_copy.assign(copy); }
    void ApplyParaFormat(const CPParaFormat& format);
    void ApplyCharFormat(int first, int last, const CPCharFormat& format, bool merge);
    // last -1: the length. False when the runs cannot be split at the range.
    bool GrowFont(int first, int last, int defaultSize);
    bool ShrinkFont(int first, int last, int defaultSize);
    static int GrowStep(int size);
    // The paragraphs touching [first, last] (inclusive; an empty range the caret's paragraph at
    // `first`) one level deeper (delta 1) or higher (-1) within 0 .. levels - 1; their own
    // indents give way to the level's. Recorded (772); false when no paragraph moved (or, with
    // `apply` false, would move).
    bool ChangeOutlineLevel(int first, int last, int delta, int levels, bool apply = true);
    static int ShrinkStep(int size);

    // ---- attributes ----
    void MarkShapeText(int mode);
    void SetTextTypeForPlaceholder(int placeholderType, int layoutPart);
    void SetPlaceholderPrompt(int placeholderType);
    int GetTextType() const { return m_textType; }
    void SetTextType(int type)
    {
        m_textType = type;
        m_flags |= kTypeSet;
    }
    // Shrink-on-overflow: the font scale and the share (0 to 1) the line spacing is reduced by.
    void SetAutofit(float scale, float lineReduction = 0.f)
    {
        m_autofit = 1;
        m_fontScale = scale;
        m_lineReduction = lineReduction;
    }
    void ClearAutofit() { m_autofit = 0; }
    int GetAutofit() const { return m_autofit; }
    float GetFontScale() const { return m_fontScale; }
    float GetLineReduction() const { return m_lineReduction; }
    CPRulerInfo& GetRuler() { return m_ruler; }
    const CPRulerInfo& Ruler() const { return m_ruler; }

    // ---- case and words ----
    void ChangeCase(int mode, int first, int last);
    const std::vector<CPWord>& BuildWordList();
    int CountWords() { return int(BuildWordList().size()); }
    // Null past the list.
    const CPWord* GetWord(int index);
    // Every exact occurrence as one undo step; false when a replacement failed.
    bool ReplaceWord(std::u16string_view word, std::u16string_view replacement);

    // IPUndoCommandProvider
    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    bool Undo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Redo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Discard(CPUndoCommandData*) override { return true; }

    float measuredWidth = -1.f;
    float measuredHeight = -1.f;
    // Single lines of their faces' own height, not 1.2 of their size: a table cell's text (set
    // by the import; not saved).
    bool faceLines = false;

private:
    CPUndoCommandData* OpenRecord(int commandId);
    void RecordText(const std::u16string& before, const std::u16string& after);
    void MoveClickLinks(std::u16string_view before, std::u16string_view after);
    void RecordCharRuns(const std::vector<CharRun>& before);
    void RecordParaRuns(const std::vector<ParaRun>& before);
    void RecordLanguageRuns(const std::vector<LanguageRun>& before);
    bool SplitCharRuns(int first, int last);
    bool StepFont(int first, int last, int defaultSize, bool grow);
    bool Replay(CPUndoCommandData* record, bool redo);

    std::u16string m_text;
    int m_fieldPosition = -1;
    FieldKind m_fieldKind = FieldKind::Unknown;
    int m_fieldFormat = 0;
    int m_fieldRecord = 0;
    std::vector<std::pair<int, int>> m_links;
    std::vector<CPTextClickLink> m_clickLinks;
    std::vector<KeptSize> m_keptSizes;
    std::u16string m_keptSizesText;
    std::u16string m_copy;
    int m_textType = 4;
    DWORD m_flags = 0x15;
    std::vector<CPWord> m_words;
    IPTextOwner* m_owner = nullptr;
    std::vector<CharRun> m_charRuns;
    std::vector<ParaRun> m_paraRuns;
    std::vector<LanguageRun> m_languageRuns;
    CPRulerInfo m_ruler;
    int m_autofit = 0;
    float m_fontScale = 1.f;
    float m_lineReduction = 0.f;
};

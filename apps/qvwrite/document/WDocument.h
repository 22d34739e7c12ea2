// CWDocument: the word processor's document: sections, text bodies, frames, the four style
// tables, the undo stack, the layout lock and the drawing-object context.
#pragma once

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/document/StyleTables.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "platform/win/TextEncoding.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CTextBody;
class CFrame;
class GField;
class GFootNote;
class CWUndoRedoStack;
class CWOpBigUndo;
class CPrintDialog;
class CQVOleRectItem;
class CWView;
class CPageBackground;
class COleClientItem;
class STUB_qvo_view;
struct IDataObject;
struct PDFOptions;

// What a view adds to a page while the document paints it (the DC in the page's mapping).
class CPagePaintHooks {
public:
    virtual ~CPagePaintHooks();
    // After each header, footer, main text page, page-level frame or note that painted.
    virtual void AfterPageFrame(HDC dc, int page) = 0;
    // Before a frame anchored in the main text paints: what the layers below left under it goes.
    virtual void ClearUnderFrame(HDC dc, int page, CFrame& frame) = 0;
};

class CWDocument : public CQVDoc {
    DECLARE_DYNCREATE(CWDocument)
public:
    // Key of the document itself in its context.
    static constexpr LONG DocumentKey = 0x8053;
    static constexpr INT NativeType = 200;

    CWDocument();
    ~CWDocument() override;

    BOOL OnNewDocument() override;
    // Opens by the detected type: native files, text files, DOCX, the conversion filters' formats;
    // FALSE after a message for an unreadable, locked or unknown file (nothing read).
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // A read that failed on the file's own records says the file is damaged and where it gave
    // out (the framework's wording named a "bad format"); any other failure keeps its words.
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;
    // The DOCX reader lives in a library above this one and installs itself here; while none
    // is installed a .docx fails to open with message 61697.
    using DocxReader = BOOL (*)(CWDocument& document, const CString& path);
    static DocxReader docxReader;
    // Saves by typeCode (a .docx path through the DOCX writer, which installs itself like the
    // reader); a backup first when the option asks. A failed save leaves the previous file.
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // The type code of a file: its extension's, an empty .qzw 20004, a .txt starting FF FE 2, a
    // native compound file 200 whatever its name, the filters' recognition for foreign names;
    // 20001 when the file cannot be read, 20002 when another program holds it.
    static INT DetectFileType(LPCTSTR path);
    // Without a path, or with a type not yet settled, asks for a name and type first; FALSE
    // when cancelled or failed (the document keeps its name).
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    // Saves under the document's name; a read-only or locked file is saved under a new name.
    BOOL DoFileSave() override;
    // Saves under the type of a save-filter index (0..18); copy keeps the type and name.
    int InternalDoSaveByType(CString path, int formatIndex, int copy) override;
    // Saves a modified document (asking first when it has no settled name and type); always 1.
    int OnAutoSave() override;
    // Opens a file (a template) as a new untitled document.
    BOOL OpenAsUntitled(LPCTSTR path);
    // A new temporary compound storage as the root storage (imported documents).
    BOOL MakeFreshStorage();
    // Copies the current file to its ".qzk" name (nothing for a document without a file).
    BOOL MakeBackup();
    // The main text as text into the document's path (UTF-16 with its byte-order mark, the DOS
    // code page for type 206, plain text in the encoding it was read in, else ANSI; type 205
    // ends with 1A 00 00 00); FALSE when it cannot be written.
    BOOL WritePlainTextFile(BOOL utf16);
    // The encoding WritePlainTextFile writes the document's type in.
    qvwin::TextEncoding TextEncodingToWrite(BOOL utf16) const;
    static void ResetAutoSaveMarkerForTesting();
    // The text writer's n-th write to its file fails (0: none).
    static void FailNthTextWriteForTesting(int n);
    using DocxWriter = BOOL (*)(CWDocument& document, const CString& path);
    static DocxWriter docxWriter;
    // HTML pages (.htm, .html) open and save through the HTML route, which installs itself
    // like the DOCX one; while none is installed they take the native route.
    static DocxReader htmlReader;
    // Plain text and rich text files of more bytes are refused before they are read: each byte
    // of text takes some ten in its laid-out body and about a second a megabyte to lay out and
    // print, so a larger file would take minutes and gigabytes.
    static constexpr ULONGLONG MaxTextFileBytes = ULONGLONG(32) << 20;
    // A text of more line and page breaks is refused too: each paragraph and page costs some
    // hundred bytes whatever its text, so 32 MiB of line ends alone took gigabytes.
    static constexpr size_t MaxTextFileBreaks = size_t(1) << 21;
    static DocxWriter htmlWriter;
    // Rich text (.rtf) opens through the main body's own reader while this is set (the default),
    // else through the conversion filters.
    static inline INT readRtfItself = 1;
    // The "Contents" stream: version 288 written; read with every count and index checked.
    void Serialize(CArchive& ar) override;
    // Marks the root storage with the document class before the streams are written; the
    // "PageFX" stream follows "Contents" with each body's tables and date codes.
    void SaveToStorage(CObject* pObject = nullptr) override;
    // "Contents", then "PageFX" when present; damage in either throws the archive exception.
    void LoadFromStorage() override;
    // Tells the clients of the embedded item that the document changed (when it has any),
    // closes a spelling check still running and closes; an exception from closing is dropped.
    void OnCloseDocument() override;
    // The framework's step, then the embedded item's clients hear of a change.
    void OnDeactivateUI(BOOL bUndoable) override;
    // Saves the OLE items into their own storages as copies and ends the save (storage: kept
    // or dropped); a failure is dropped, and the same-as-load flags are set again after.
    void CommitItemsQuietly(BOOL storage);

    // ---- bodies, frames, sections ----
    int GetBodyCount() const { return int(bodies.size()); }
    CTextBody* GetBody(int i) const { return bodies[size_t(i)]; }
    CTextBody* GetMainBody() const { return bodies.empty() ? nullptr : bodies.front(); }
    int GetSectionCount() const { return int(sections.size()); }
    SectionRecord& GetSection(int i) { return sections[size_t(i)]; }
    // The section holding a main-text position.
    int FindSectionAt(int pos) const;
    // Frames that are anchored in no body.
    std::vector<CFrame*> PageFrames() const;
    // Removes one body or frame from the document's lists; a body owned by the document is
    // deleted, a frame released.
    void RemoveBodyAt(int index);
    void RemoveFrameAt(int index);
    // A new text frame with a body of its own anchored at the paragraph; the layout stays locked
    // once more (the caller unlocks). Null without anchor.
    CFrame* InsertTextFrame(CTextBody* anchor, int paragraph, INT left, INT top, INT right, INT bottom);
    // Removes a frame anchored in a body, with its body, as one undo step (unlinked from its chain
    // first); unrecorded, both are freed. Nothing for a frame anchored nowhere.
    void RemoveFrame(CFrame* frame);
    // Links following after frame as one undo step, when frame is alone in its own frame body
    // and both are anchored in the same body; otherwise nothing.
    void RecordFrameLink(CFrame* frame, CFrame* following);
    // Takes the frame out of its chain into a body of its own as one undo step; nothing for a
    // frame alone.
    void RecordFrameUnlink(CFrame* frame);
    BOOL IsItemInPlaceActive() const;
    // Reads the native format of the data object (a storage) into this document, the clipboard
    // document; without that format nothing changes, and a damaged storage keeps what was read.
    void PasteNativeClipboard(IDataObject* data);
    // Builds target (a new document) from the template source: its first section's page set-up,
    // permanent frames and headers and footers, then its main text once per record of its data
    // source (the record's values in the merge fields), records parted by a paragraph end and a
    // page break; without a data source the main text once. Always 1.
    static int MergeToDocument(CWDocument& source, CWDocument& target);
    // After a converter's import: each underscore standing alone becomes character 128 in the
    // format of its run, in every body and table cell.
    void ConvertLoneUnderscores();

    // 0 the main body, 1..6 the headers and footers of the caret's section, else the active body.
    CTextBody* GetBodyByKind(int kind);
    // section -1: the section of the main body's caret.
    CTextBody* GetHeaderFooterBody(int section, int kind);
    CTextBody* GetActiveBody() { return activeBody; }

    // 0 locks, 1 unlocks; the outermost unlock lays out (or, selection only, just repaints).
    void LockLayout(int unlock);
    void ResetContents();
    void UndoSteps(int count);
    void RedoSteps(int count);

    // ---- style tables ----
    int AddFontStyle(const FontStyleEntry& entry, BOOL rename);
    int AddParaStyle(const ParaStyleEntry& entry, BOOL rename);
    int AddNamedStyle(const NamedStyleEntry& entry, BOOL rename);
    int AddListStyle(const ListStyleEntry& entry, BOOL rename);
    void UpdateFontStyle(const FontStyleEntry& entry, int index);
    void UpdateParaStyle(const ParaStyleEntry& entry, int index);
    void UpdateNamedStyle(const NamedStyleEntry& entry, int index);
    void UpdateListStyle(const ListStyleEntry& entry, int index);
    int FindOrAddFontStyle(const GFontStyle& value);
    int FindOrAddParaStyle(const GParaStyle& value);
    int FindOrAddNamedStyle(INT font, INT para);
    BOOL DeleteNamedStyle(int index);
    // Refuses built-in (0..11) and used list styles with a message.
    BOOL DeleteListStyle(int index);
    void CompactStyleTables();
    BOOL IsBuiltInNamedStyle(int index) const;
    // An index outside the table (or -1) reads entry 0.
    const GFontStyle& FontStyleAt(int index) const;
    const GParaStyle& ParaStyleAt(int index) const;
    const NamedStyleEntry& NamedStyleAt(int index) const;

    // ---- default styles ----
    void InitDefaultFontStyles();
    void InitDefaultParaStyles();
    void InitDefaultListStyles();
    void InitDefaultNamedStyles();
    GFontStyle GetDefaultCharFormat() const { return defaultCharFormat; }
    GFontStyle GetSecondCharFormat() const { return secondCharFormat; }

    // ---- sections ----
    CTextBody* GetPageHeaderBody(int page);
    CTextBody* GetPageFooterBody(int page);
    int CountSectionSheets(int section);
    int SheetToSection(int sheet, int& remainder);
    void CreatePermanentFrames();
    // Sizes the header and footer frames of every section (kind 0: all; 1..6: the kind whose
    // frame changed, whose height and position the caret's section hands to the others) and
    // fits the page frames of each section between them, those from page fromPage on.
    void LayoutHeadersFooters(int kind, int fromPage = 0);
    // The height that footnotes on a page take from its text area.
    int GetFootnoteSpace(int page);
    // The height that notes `notes` high take from the text area of a page of section s.
    int GetFootnoteSpaceFor(int section, int notes);
    // Removes the page record of that key (a frame's serial); the later pages move back.
    void UnregisterPage(INT key);
    // Tells a view's drawing part (null: the active view's) of a page added (1) or removed (2),
    // holding the record meanwhile; nothing without a drawing layout or a record.
    void NotifyPageChange(LONG code, STUB_qvo_view* drawing, IMP_page_group* record);
    // 1 when neither this section (unless the first) nor the next shares header/footer bodies.
    BOOL OwnsHeaderFooters(int section) const;
    // The section's header and footer bodies leave the document (deleted unless kept); its
    // pages use the previous section's.
    void ShareHeaderFootersWithPrevious(int section, BOOL keepObjects);

    // The drawing-object kinds' set-up of the document's context: drawing styles, the export
    // tables of the drawing-object windows and OLE client-item libraries, and the resource-string
    // manager (key 1025). Until those libraries link here they are found by name in the
    // context's late-binding pool (names below); FALSE, and nothing done, while they are absent.
    BOOL SetupDrawingObjects();
    // The exports the program's loaded drawing-object kinds give (static records, named as
    // below): every document made afterwards registers them in its pool before its set-up.
    static void SetDrawingKinds(std::span<const qvo::proc_desc> kinds);
    // Tells the drawing-object windows the unit of the units option: its name's string id and
    // the factor from points (0 inches, 1 millimetres, 2 centimetres, else points).
    void SetupUIUnits();
    static constexpr const char16_t* StyleSetupName = u"qvo::sty::setup";
    static constexpr const char16_t* WindowsExportsName = u"qvow_setup_late_binded_exports";
    static constexpr const char16_t* ItemExportsName = u"qvom_setup_late_binded_exports";
    static constexpr const char16_t* ResourceSetupName = u"qvo::rsrc::setup_mgr";

    // ---- layout and printing ----
    // Lays out every body and paginates the main text.
    void LayoutAllBodies();
    // The same, unless the last whole layout was of the document as it is now: nothing marked
    // it modified since (printing a document just opened lays it out once, not twice).
    void LayoutAllBodiesUnlessCurrent();
    // Marking the document modified makes its next whole layout happen.
    void SetModifiedFlag(BOOL modified = TRUE) override;
    // After a layout of the main text or of a note: when a footnote's page or height changed
    // since the last time, the notes are placed on their references' pages again and the pages
    // from the first one concerned are paginated over the room the notes leave (a few rounds).
    void SettleFootNotes();
    // While held (the holds nest), as while a file is read: footnotes get no frames and are
    // neither placed nor settled. The last release with place paginates the main text, places
    // every note on its reference's page and settles them, once for all.
    void HoldNotePlacement() { ++m_notesHeld; }
    void ReleaseNotePlacement(BOOL place);
    BOOL NotePlacementHeld() const { return m_notesHeld > 0; }
    int GetPageCount() const;
    // Draws page `page` on a DC whose origin is the page's top-left, bottom to top: its header
    // and footer, the main text, the page-level frames and notes, then the frames anchored in
    // the main text in their drawing order. hooks (may be null) add the view's layers. view: the
    // view whose screen shows the page (null on paper); clip: the part of the page to repaint in
    // page units, 0.1 mm from its top-left corner (null for all): a frame wholly outside it is
    // left out, with the column lines that would follow it, and only its lines that meet it draw.
    void DrawPage(HDC dc, int page, CPagePaintHooks* hooks = nullptr, CWView* view = nullptr,
                  const RECT* clip = nullptr);
    // While a print run draws its pages (null otherwise): the main text's footnotes, listed once
    // for all its pages rather than again for each, and by the pages their frames stand on.
    struct PrintedNotes {
        std::vector<GFootNote*> notes;
        // The notes with a frame on page p, in the order of notes (empty past the last page). The
        // pages are gathered once for the run (each page had looked at every note), again when
        // the document's frames grow or shrink in number.
        const std::vector<GFootNote*>& OnPage(const CWDocument& doc, int page);
        // The text frames page p paints, in the order the page takes them: the page-level
        // frames [0], those anchored in the main text [1], those anchored elsewhere [2]. Their
        // pages are gathered once for the run (each page had asked every frame of the document),
        // again when the bodies or frames grow or shrink in number.
        const std::array<std::vector<CFrame*>, 3>& FramesOn(CWDocument& doc, int page);

    private:
        std::vector<std::vector<GFootNote*>> m_byPage;
        size_t m_frames = 0;
        bool m_indexed = false;
        // (order among the frames of its list, frame), by page; those shown on many pages apart.
        std::array<std::vector<std::vector<std::pair<size_t, CFrame*>>>, 3> m_framesByPage;
        std::array<std::vector<std::pair<size_t, CFrame*>>, 3> m_repeatedFrames;
        std::array<std::vector<CFrame*>, 3> m_pageFrames;
        std::array<size_t, 3> m_frameCounts{};
        bool m_framesIndexed = false;
    };
    PrintedNotes* printedNotes = nullptr;
    // Prints every page through the framework's PDF driver into target (a relative target goes
    // to the open/save options' folder), through the active view when it shows this document;
    // options: the export's (null: the defaults). FALSE with a message when the driver is
    // missing, the job fails or the file does not come.
    BOOL SavePdf(const CString& target, const PDFOptions* options = nullptr);
    // An OOXML word-processing file (source) into the binary Word form at target, through the
    // conversion module of the program's folder: 0x80004005 without the module (or for a path
    // over 260 units), 0 when one of its entries is missing, else the module's last result
    // (the converter pack's installer offered while its converters are missing).
    HRESULT ConvertOoxmlFile(const CString& target, const CString& source);
    // The module's file name in the program's folder ("oxconvert.dll"); null restores it.
    static void SetConversionModuleForTesting(LPCWSTR name);
    // Command 2503: asks for an .odt name and exports to it.
    void ExportOdt();
    // The document as DOCX into a private temporary folder, turned by the outside ODF converter
    // into target, which is replaced only once the converter succeeded; FALSE after the failure's
    // message. The document keeps its name, type and modified state.
    BOOL ExportOdtTo(const CString& target, DWORD timeoutMs = 30000);

    // ---- summary counts, cells, objects and views ----
    // "field_%i_%i" from the serial and the objects of the six header/footer bodies while the
    // document names its fields; else the framework's name.
    CString GetNewCellName(CString base) override;
    // The spreadsheet cell of that exact name in the seven permanent bodies, else in the active
    // view's document; null when none.
    CQVOleRectItem* FindCellItem(LPCWSTR name);
    // A spreadsheet-cell object for the item at the active body's caret, at least 200 x 50, in
    // the text's font and colour; 0 (nothing inserted) without item.
    int InsertCellItem(CQVOleRectItem* item);
    int OnCreateItem(CQVOleRectItem* item) override;
    // The word processor's companion of a new object item (view/RectItem.h), owned by the caller.
    CQVOleItem* CreateOleItem() override;
    // Counts refreshed into the summary first; FALSE (n untouched) without summary.
    BOOL GetQVDocumentNumPages(DWORD& n) override;
    // The items of refType recalculate with the views' refreshes held: each refreshed every
    // view (scroll sizes, every page's place) per item, which grew with the document squared.
    void OnRecalcDocumentItems(int refType) override;
    BOOL GetNumCharsForSummary(DWORD& n);
    BOOL GetNumWordsForSummary(DWORD& n);
    // Letters (33 and above) and spaces of the main text and of what its objects show.
    int UpdateCharCount();
    int UpdatePageCount();
    int UpdateWordCount();
    // The page (frame index) of the embedded object with that item number; FALSE, frameIndex
    // untouched, when no body holds it.
    BOOL FindOleObjectPage(INT& frameIndex, DWORD id);
    BOOL GetFocusClientRect(RECT& out);
    // Zoom and pixels of 100 mm as the view draws, baseline alignment, transparent background.
    BOOL PrepareViewDC(HDC dc, CWView* view);
    // full: every body laid out again, else paginated; then the views update.
    void RelayoutAll(BOOL full, BOOL setModified);
    LRESULT SetViewsRedraw(BOOL redraw);
    // The view with the focus, else the last; null without views.
    CWView* GetActiveView();
    // Repaints the active view and shows the caret's paragraph (its list indents) on its
    // rulers again; nothing without a view or while a file loads.
    void InvalidateActiveView();
    // A table leaving its body: the views whose table selection is in it drop that selection,
    // so that none keeps a pointer to the freed table.
    void ForgetTableSelection(const GField* part);
    void RedrawAllViews();
    // While one lives, RedrawAllViews and the views' updates only note that they were asked
    // for; the outermost one's end does each once.
    class ViewRefreshHold {
    public:
        explicit ViewRefreshHold(CWDocument* doc);
        ~ViewRefreshHold();
        ViewRefreshHold(const ViewRefreshHold&) = delete;
        ViewRefreshHold& operator=(const ViewRefreshHold&) = delete;

    private:
        CWDocument* m_doc;
        int m_unwinding;
    };
    // The page background the "PageFX" stream ends with: the first view's; while the document
    // has no view, one of its own, which the first view takes over.
    CPageBackground& GetPageBackground();
    // Moves a background kept for want of a view into target; false when none was kept.
    bool TakePageBackground(CPageBackground& target);
    // The non-zero character set most text is in; 0 when none.
    BYTE GetPredominantCharset();
    // Sends by e-mail with the document counted as modified; the flag is restored after.
    void SendAsMail();
    // The properties sheet with the character, page and word counts refreshed first.
    void ShowSummaryInfo();

    // ---- sections and page setup ----
    // The section's format (the label format only with effective set in label mode); section 0
    // for a bad index.
    PageFormat& GetSectionPageFormat(int section, BOOL effective);
    // First page and the page after the last of the section.
    void GetSectionPages(int section, int& first, int& end);
    // margins {left, top, right, bottom}, paper {width, height}; distances: right and bottom are
    // distances from the edges, else the edges themselves.
    void SetSectionPageSetup(int section, const RECT& margins, SIZE paper, BOOL distances, BOOL label);
    // Header and footer distances from the page edge (negative: unchanged); section -1: the
    // caret's section.
    void SetHeaderFooterMargins(int header, int footer, int section, BOOL moveTop, BOOL moveBottom);
    INT GetHeaderOffset(int section);
    INT GetFooterOffset(int section);
    // The section gets its own six header/footer bodies and frames.
    void CreateSectionHeaderFooters(int section);
    static SectionRecord NewSectionFrom(int start, const SectionRecord& source);
    // The section whose header/footer of the body's kind is that body; 0 when none.
    int FindSectionOfHeaderBody(const CTextBody* body) const;
    // The first section's geometry after an import of an older or foreign file.
    void ApplyPageGeometry(BOOL recomputeMargins);
    // The nine contents styles, when the named-style table lacks them.
    void EnsureTocStyles();
    static void ResetTocStepForTesting();

    // The process-wide document counter (tests).
    static void ResetCounterForTesting();
    // The mail-merge record count a sheet count multiplies with: the active data source's
    // records while mail merge is on and it has any, else 1.
    virtual int GetMergeRecordCount();
    // Mail merge is on with an open data source holding at least one record.
    BOOL HasMergeRecords();
    // Pages a print job has: the document's pages, once per merge record; at least 1.
    int GetPrintedPageCount();
    // The document page a printed page (0-based) shows, and the 0-based merge record it shows
    // it for: all pages for one record, then all of them for the next.
    int FindPrintedPage(int printed, int& record);
    // A section is in label mode: printing then walks the sections, each its sheets
    // (CountSectionSheets), a label section's sheets filled label by label.
    BOOL HasLabelSections() const;

    std::vector<FontStyleEntry> fontStyles;
    std::vector<ParaStyleEntry> paraStyles;
    std::vector<NamedStyleEntry> namedStyles;
    std::vector<ListStyleEntry> listStyles;
    // By list style, the list style whose labels its labels count on with (missing or -1: its
    // own): a file's list that gives its levels another look and no new start continues the
    // count of the list it comes from. Not kept in native files.
    std::vector<INT> listCountsWith;
    // The list style whose labels count together with the style's.
    int ListCounterOf(int style) const
    {
        if (style < 0 || size_t(style) >= listCountsWith.size())
            return style;
        const int with = listCountsWith[size_t(style)];
        return with >= 0 && size_t(with) < listStyles.size() ? with : style;
    }
    std::array<LONGLONG, 4> times{};
    std::array<INT, 2> timeWords{};
    std::vector<SectionRecord> sections;
    // Index 0 the main body, 1..6 the first section's headers and footers, then the rest.
    std::vector<CTextBody*> bodies;
    CTextBody* activeBody = nullptr;
    INT layoutLock = 0;
    // While the released lock refreshes every body, the views are refreshed once at its end:
    // each body's refresh asking for the same new scroll sizes and page places again made the
    // release after printing a long document of many cells take seconds.
    INT viewRefreshHeld = 0;
    BYTE viewRefreshWanted = 0;
    // A view's update (its page count, scroll sizes and page places) asked for while held, and
    // the embedding's items' (each walk visits every item of the document).
    BYTE viewUpdateWanted = 0;
    BYTE itemsUpdateWanted = 0;
    // A body's pagination left for the release (CTextBody::heldPaginationBlock).
    BYTE paginationHeld = 0;
    // Set for files whose first-page, odd and even headers (and footers) keep heights of their
    // own, each page's text standing below its own header and above its own footer (Word's
    // files); the program's own share one height per section. The native file keeps it.
    BYTE ownHeaderHeights = 0;
    // The height of the paragraph that holds the rule over a page's footnotes, which Word's
    // pages take from their text with the notes' own; the program's rule stands in the notes'
    // leading and takes none.
    INT noteSeparatorRoom = 0;
    // Notes that go on from the page before stand below a rule as wide as the text where the
    // file draws one (its continuation separator), else below the pages' usual rule.
    BYTE noteContinuationRule = 0;
    // The frames in which notes too long for their pages go on at the foot of the pages after
    // (each in its note's chain, after the first).
    std::vector<CFrame*> noteContinuations;
    // The room the notes that go on from earlier pages take at the foot of page `page`, with
    // their rule's.
    INT GetCarriedNoteSpace(int page) const;
    // What the pages could not show, one line each: rows taller than their pages that could not
    // break, notes that did not fit (empty when everything shows).
    std::vector<std::u16string> PartsLeftOutOfPages();
    INT loadDepth = 0;
    INT typeCode = NativeType;
    BYTE typeKnown = 0;
    CString sourcePath;
    // The encoding the text file was read in, which a save as text writes again (unset: the
    // system's default for new text files).
    std::optional<qvwin::TextEncoding> textEncoding;
    // The first seven belong to the permanent bodies.
    std::vector<CFrame*> frames;
    // Note bodies of deleted footnotes (owned): undo steps recorded in them may still name them.
    std::vector<CTextBody*> retiredBodies;
    std::array<GField*, 4> currentObjects{};
    // The OLE item the view has current (not owned); null by default.
    COleClientItem* currentItem = nullptr;
    INT styleListChanged = 0;
    BYTE loaded = 0;
    CWUndoRedoStack* undoStack = nullptr;
    INT recordUndo = 1;
    INT selectionOnly = 0;
    INT mailing = 0;
    INT serial = 0;
    BYTE autoSaving = 0;
    GFontStyle defaultCharFormat;
    GFontStyle secondCharFormat;
    qvo::ctx::c_ctx context;
    // The drawing layer's root group of each page of the main text, by the page frame's serial.
    std::map<INT, qvo::TPtr<IMP_page_group>> pageGroups;
    // Anchors of the last load whose drawing object the file did not hold.
    INT unboundAnchors = 0;
    BYTE namesFields = 0;

    // The process-wide form of the next native write: 281 for the older form (a save of type
    // 20003), else 0 for the current one; every save clears it.
    static inline INT writeVersion = 0;
    // The form the last native read found: 280 (the oldest), 281 or 288.
    INT loadedVersion = 288;

    // ---- scripts: the Document object's members (automation/ADocument.cpp) ----
    IDispatch* DispForms();
    IDispatch* DispSelection();
    IDispatch* DispParagraphs();
    IDispatch* DispText();
    IDispatch* DispStyles();
    IDispatch* DispFrames();
    IDispatch* DispFields();
    IDispatch* DispHeader();
    IDispatch* DispFooter();
    BSTR DispGetTitle();
    void DispShowDialog(LPCTSTR name);
    void DispCopy();
    void DispCut();
    void DispPaste();
    void DispMakeUndo();
    void DispMakeRedo();
    void DispStartSaveUndo();
    void DispEndSaveUndo();
    void DispInsertPageNumber(LONG pos, LONG style, LONG startAt);
    void DispInsertDateAndTime(LONG pos, LONG dateFormat, LONG timeFormat, BOOL dateAndTime, BOOL time, BOOL weekDay,
                               BOOL autoUpdate);
    void DispInsertMailMerge(LONG pos);
    void DispInsertFootNote(LONG pos, LONG numberFormat, LONG startAt, BOOL continuous, BOOL restartEachPage);
    void DispInsertCaption(LONG pos, LPCTSTR label, LONG numberFormat, LONG startAt, BOOL autoCaption);
    void DispInsertPicture(LONG pos, LPCTSTR fileName);
    void DispInsertSpreadsheet(LONG pos);
    void DispInsertPageFX(LONG pos, LPCTSTR text);
    void DispInsertObject(LONG pos, LPCTSTR progId);
    void DispPrint(LONG fromPage, LONG toPage, LONG copies, BOOL collate);
    void DispSend();
    void DispActivate();
    void DispSave();
    void DispSaveAs(LPCTSTR name);
    void DispClose();
    // While a script's print runs, the view's print takes its pages, copies and collation into
    // the dialog data and the printer settings; otherwise nothing changes.
    void ApplyAutomationPrintRequest(CPrintDialog& dialog);
    struct AutomationPrintRequest {
        WORD from = 0, to = 0, copies = 1;
        LONG collate = 0;
        BOOL active = FALSE;
    } automationPrint;
    // The Document's dispatch interface, besides the framework document's.
    IUnknown* GetInterfaceHook(const void* iid) override;

protected:
    // What a container embeds: the document's server item.
    COleServerItem* OnGetEmbeddedItem() override;

private:
    void DispInsertObjectOfClass(LONG pos, const CLSID& clsid);
    // Undo groups a script opened and has not closed, innermost last.
    std::vector<CWOpBigUndo*> m_scriptUndoGroups;

    DECLARE_DISPATCH_MAP()

private:
    void NotifyEmbeddedItemClients();
    void DestroyContents();
    void Store281(CArchive& ar);
    // The document stream of version 280 and below, after its version; damage throws
    // CArchiveException and leaves an empty document.
    void LoadOldest(CArchive& ar);
    // An empty document with its first section, after a read that failed part-way.
    void ResetAfterFailedLoad();
    // "NEWDATASTREAM": in the current form the record of the table cells' objects when a cell
    // holds one (else empty), the label-sheet record in the older one.
    void WriteNewData(bool older);
    // Its records; a record running past the stream's end is damage.
    void LoadNewData();
    // The cells' objects record; damage throws CArchiveException.
    void LoadCellObjects(std::vector<BYTE>& record);
    // The text route of an open: the file read as typeCode says into a new document.
    BOOL OpenTextFile(LPCTSTR path);
    // The rich-text routes: the main body reads the file into a new document; the save writes
    // it through the body unless every character is ANSI and the conversion filters' rich-text
    // writer is installed.
    BOOL OpenRtfFile(LPCTSTR path);
    BOOL SaveRtfFile(LPCTSTR path);
    // The "PageFX" stream's inline objects.
    void LoadPageFx();
    // After a storage load: every embedded object binds its item again and takes the item's
    // size; each body with such objects lays out again from the first of them.
    void ReattachOleObjects();
    void PageHeaderOrFooter(int page, int firstKind, CTextBody*& out);
    std::unique_ptr<CWUndoRedoStack> m_ownStack;
    std::unique_ptr<CPageBackground> m_pOwnBackground;
    // Per footnote of the main text as last settled: reference page, note page, note height.
    std::vector<std::array<INT, 3>> m_settledNotes;
    INT m_settleSuspended = 0;
    INT m_notesHeld = 0;
    // Set by a whole layout of the document while it is unmodified; cleared when it is marked
    // modified.
    bool m_layoutCurrent = false;
    std::vector<std::array<INT, 3>> NoteLayoutSnapshot();
    // LayoutAllBodies's work: every body laid out, then the notes placed until their pages hold.
    void LayoutBodiesAndNotes();

    DECLARE_MESSAGE_MAP()
};

// The DOCX import driver: reads a WordprocessingML package into a word-processor document. The
// walk keeps its working state in one ImportState that is saved before and restored after every
// element, so an importer may redirect the body or the formats for its children only.
#pragma once

#include "apps/qvwrite/docx/DocxConvert.h"
#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxFields.h"
#include "apps/qvwrite/docx/DocxFormField.h"
#include "apps/qvwrite/docx/DocxNumbering.h"
#include "apps/qvwrite/docx/DocxRecords.h"
#include "apps/qvwrite/docx/DocxStyles.h"
#include "apps/qvwrite/docx/DocxTableBuilder.h"

#include "support/xmlbind/Forward.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CWDocument;
class CTextBody;
class CTable;
class CFrame;
class CWCustomFrameData;
class GField;
class GFieldTOC;
class GFieldTOCEntry;
class GFieldAnchor;
namespace ooxml {
struct DocxChartPlacement;
}
class DocxPackageReader;
class CQVWordImpExSite;
namespace qvo {
class I_entity;
}
namespace pkgzip {
class Part;
}

// Where a frame stands (0.1 mm): x from its horizontal reference (0 the text area, 1 the page),
// y from its vertical one (0 the text area, 1 the page, 2 its paragraph); the anchor is the
// owner's page, or paragraph for the paragraph reference.
struct DocxFrameGeometry {
    INT x = 0, y = 0, width = 0, height = 0;
    INT hReference = 1, vReference = 1;
    INT anchor = 0;
    INT hDistance = 36, vDistance = 18;
    INT heightRule = 0; // 0 automatic, 1 at least, 2 exact
    bool wrap = true;
};

// What importers read and redirect: the package part relationship ids resolve against, the body
// that receives text at its end, the formats in force and the innermost table being read.
struct ImportState {
    pkgzip::Part* part = nullptr;
    CTextBody* body = nullptr;
    DocxFormatSet formats;
    // What a paragraph style's chain lies over: in a table with a style, the defaults under the
    // table style's paragraph and run parts (and the cell's conditional parts); null for the
    // defaults alone.
    std::shared_ptr<const DocxFormatSet> underParagraphStyles;
    std::optional<DocxNumRef> numRef;
    DocxTableImport* table = nullptr;
};

struct FileWrap;
class DocxImporter {
public:
    // Results of Import.
    static constexpr int Imported = 0;
    static constexpr int NoPackage = -1;   // the open shows NoPackageMessage
    static constexpr int NoDocument = -2;  // the open shows NoDocumentMessage
    static constexpr unsigned NoPackageMessage = 61697;
    static constexpr unsigned NoDocumentMessage = 19164;
    static constexpr unsigned ProgressCaption = 14740; // the status bar's text while the file opens

    DocxImporter(CWDocument* document, std::u16string path);
    ~DocxImporter();
    DocxImporter(const DocxImporter&) = delete;
    DocxImporter& operator=(const DocxImporter&) = delete;

    // The whole import into the (new, empty) document; Imported, NoPackage or NoDocument. Nothing
    // is inserted before the main document has been found and parsed.
    int Import();
    // Parts other than the main document that were present but could not be read (the open warns
    // once, naming them); they count as missing.
    const std::vector<std::u16string>& UnreadParts() const;
    // Why a part of UnreadParts() could not be read.
    std::string UnreadReason(std::u16string_view part) const;
    // Parts read although the package finds them damaged (their checksum is wrong), each as the
    // reason naming it; the open warns, as the file the user may save over is not sound.
    std::vector<std::string> DamagedParts() const;
    // How many phonetic guides (ruby) had text: the text has no place for a guide over its base,
    // so the guide's text was left out and only the base text read (the open says so).
    int RubyGuidesLeftOut() const { return rubyGuidesLeftOut; }
    // Objects the document holds that were left out of it, or parts of them its drawing cannot
    // show, one sentence each (a chart part that could not be read, a radar chart).
    const std::vector<std::u16string>& ObjectsLeftOut() const { return objectsLeftOut; }
    // Why Import() returned NoPackage or NoDocument: which part and what is wrong with it.
    const std::string& Failure() const { return failure; }
    // The settings' zoom as the view's mode (0 page width, 1 whole page, 3 text width, 4 a
    // percentage) and percent; none when the file gives none or one not handled. A successful
    // import applies it to the document's views.
    struct Zoom {
        int mode = 4;
        int percent = 100;
    };
    const std::optional<Zoom>& FileZoom() const { return zoom; }

    // The walk of an element's children in document order: each child whose type has an importer
    // is imported with the state saved and restored around it; others are skipped whole.
    void ImportChildren(xmlbind::impl::A_CT_base* element);
    // The last paragraph among the children being imported.
    const xmlbind::impl::A_CT_base* lastParagraphChild = nullptr;
    // The paragraph just imported kept text before a deleted mark: the next one joins it.
    bool joinsNext = false;

private:
    using Handler = int (DocxImporter::*)(xmlbind::impl::A_CT_base*, std::u16string_view);
    void RegisterHandlers();
    bool Prepare();
    int ImportDocument(xmlbind::impl::A_CT_base* root);
    void ImportChild(xmlbind::impl::A_CT_base* child, std::u16string_view local);
    void SeedDefaultFormats();

    // Paragraphs, runs, text and breaks.
    int ImportParagraph(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportRun(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportText(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportEmpty(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportBreak(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportSymbol(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportPositionalTab(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportFieldChar(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    // Remembers the check box a field's form data describe, for the field's end.
    void NoteCheckBox(xmlbind::impl::A_CT_base* formData);
    // A text or drop-down form field's begin: its result is kept between two form marks.
    void NoteFormField(xmlbind::impl::A_CT_base* formData, bool shown);
    // A form field's mark at the end, in format (the run's where none is given).
    void InsertFormMark(bool opening, const docx::FormData& data, const DocxRunProps* format = nullptr);
    int ImportSimpleField(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportBookmark(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportHeaderFooter(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    // The body kind (1 to 6) a header or footer reference fills in the current section; 0 when
    // it names no part.
    int HeaderFooterKind(xmlbind::impl::A_CT_base* e, std::u16string_view local) const;
    // Whether a body kind of HeaderFooterKind shows on some page: even pages' only where the
    // settings set them apart. False for 0.
    bool ShownKind(int kind) const { return kind != 0 && ((kind != 3 && kind != 6) || evenAndOddHeaders); }
    // The referenced part's text into body; false when the part is missing or does not parse.
    bool ImportHeaderFooterPart(xmlbind::impl::A_CT_base* e, CTextBody* body, bool footer);
    // The header and footer references of a section's properties, in order.
    void ImportSectionHeaders(xmlbind::impl::A_CT_base* sectPr);
    // Gives a later section six header and footer bodies of its own, framed as the earlier ones.
    void OwnHeaderFooters(int section);
    // A footnote reference of the main text: a footnote object whose body receives the note. An
    // endnote reference: the note's mark, its text due after the document's text.
    int ImportFootnote(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    // The endnotes referred to, after the main text in their references' order.
    void ImportEndnotes();
    // A note's mark: number in the literal position of its format (decimal, upper and lower
    // roman, upper and lower letters; other formats decimal); empty below 1.
    static std::u16string NoteMark(int number, std::uint32_t format);
    // Pictures go to the drawing layer through the filter site, at the end of the current body.
    int ImportDrawingElement(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int PlaceDrawingElement(xmlbind::impl::A_CT_base* e);
    // The identities of every page group's objects.
    std::set<qvo::I_entity*> DrawingObjects() const;
    // Objects not in before take key as their place in the stacking order; the page groups are
    // sorted by it once the text is in (objects without a key keep their order, at 0).
    void StackNewDrawings(const std::set<qvo::I_entity*>& before, std::int64_t key);
    // The drawing objects made since before become one group object anchored where the first
    // was, keeping kept; nothing changes for fewer than two, for members of kinds a saved group
    // cannot hold (pictures ...) or when they lie on two pages.
    // inLine: the group stands in the line (its members float, placed from its character).
    void GroupNewDrawings(const std::set<qvo::I_entity*>& before, std::unique_ptr<FileWrap> kept, bool inLine = false);
    // Objects the w:drawing e made since before keep what its placement says beyond them.
    void KeepPlacements(const std::set<qvo::I_entity*>& before, xmlbind::impl::A_CT_base* e);
    // Floating objects of the current cell measured from their paragraph or line keep the
    // paragraph top they were placed from (nothing outside a cell).
    void KeepCellParagraphTops();
    void SortStackedDrawings();
    // The text boxes of a w:pict's VML shapes (the fallback of newer text boxes), each as a
    // frame at the end of the body holding the box's paragraphs, or as the text of a drawn
    // shape; the number made.
    int ImportVmlTextBoxes(const std::vector<xmlbind::impl::A_CT_base*>& elements);
    // Whether a text box content holds only paragraphs of text (no tables, drawings, objects,
    // notes, fields, links or content controls); false past a nesting of 32.
    static bool IsPlainTextContent(xmlbind::impl::A_CT_base* content, int level = 0);
    // Containers whose content arrives as if they were not there (content controls, inserted
    // text, smart tags, custom XML, simple fields and hyperlinks).
    int WalkThrough(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    // Ruby: the base text as text of its own; the guide text over it is left out.
    int ImportRuby(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    // Equations: the text has no equation object, so their runs' text stands in the line as
    // ordinary runs (sub- and superscripts raised or lowered, delimiters as their characters) and
    // a display equation's paragraph takes its alignment; nothing of the text is lost.
    int ImportMath(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    void ImportMathContent(xmlbind::impl::A_CT_base* e, std::u16string_view local, int level);
    void InsertMathText(std::u16string_view text);
    // Tables: the records are read, the cells' content goes into bodies of their own and the
    // table is built from them.
    int ImportTable(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportTableRow(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    int ImportTableCell(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    // The width a table without a grid takes at the end of body (0.1 mm).
    int AvailableWidth(CTextBody* body) const;
    // As a table object in a paragraph of its own at the end of body.
    void PlaceTable(CTextBody* body, CTable* table);
    // Moves a plain table's paragraph (at `at`) so that its first cell's text lines up with tblInd.
    void IndentTable(CTextBody* body, int at, const DocxTableImport& record, CTable* table, bool nested);
    void ApplyConditional(const std::optional<DocxCnfStyle>& flags);
    // Flags derived from the table's look, one part after another in the order their formats
    // rank: bands, first and last columns, first and last rows, corners.
    void ApplyLookFlags(const DocxCnfStyle& flags);
    // A field object for what the field asks, at the end of the current body; false when there
    // is no object of that kind (the cached result stays as text).
    bool CreateField(const DocxFieldRequest& request);
    // A caption for SEQ: the label typed before it (and one space) move into the caption.
    GField* CreateCaption(const DocxFieldRequest& request);
    // The page number of the contents line being read: a tab and a page entry after the line's
    // entry; false outside a contents line.
    bool CreatePageEntry(const std::u16string& bookmark);
    bool CreatePlainTocLine(const std::u16string& bookmark);
    // A hyperlink with an anchor inside a contents field is one of its lines; others walk through.
    int ImportHyperlink(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    // A link to an address (relationship id) or, outside contents, to a bookmark ("#name"): a
    // link cell at the end of the body showing the link's words in the format of the first; its
    // text when no cell can be made.
    int ImportExternalHyperlink(xmlbind::impl::A_CT_base* e, std::u16string_view local, const std::u16string& id,
                                const std::u16string& anchor);
    int ImportLinkCell(xmlbind::impl::A_CT_base* e, std::u16string_view local, std::u16string_view address);
    bool linkCellMade = false; // the last ImportLinkCell made a cell
    // Every contents entry takes the position of the bookmark it names (0 when none).
    void ResolveTocTargets();
    // A label of the list style that the numbering instance gives, at level ilvl + 1, at pos.
    void AddListLabel(CTextBody* body, int pos, const DocxNumRef& ref);
    int IgnoreElement(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    // Drawings: each chart graphic of a w:drawing becomes an embedded chart object at the end of
    // the body; other graphics are left to the picture import.
    int ImportDrawingCharts(xmlbind::impl::A_CT_base* e, std::u16string_view local);
    void ImportChartsOf(xmlbind::impl::A_CT_base* e);
    // A floating chart offset from the page or its margins keeps its place on the page; others
    // stay in the line.
    void PlaceAnchoredChart(const xmlbind::impl::A_CT_base* anchor, ooxml::DocxChartPlacement& placement);

    // Frames of framed paragraphs: consecutive paragraphs with equal frame properties share one.
    // True when the paragraph goes into a frame (the state's body is then the frame's).
    bool ApplyFrameProps(const std::optional<DocxFrameProps>& props);
    void FinishPendingFrame();
    CFrame* CreateFrame(CTextBody* owner, const DocxFrameProps& props);
    // A frame of the table's width and 2000 twips high, placed by the floating position; none
    // when the owner is not a body the document lists.
    CFrame* FrameForTable(CTextBody* owner, std::int64_t widthTwips, const DocxFloatingTable* floating);
    // The grid's width, else a fixed table width, else the available width (0.1 mm) in twips.
    static std::int64_t TableWidthTwips(const DocxTableImport& record, int available);
    // How far a floating table's frame stands its text in from its edges for a distance from the
    // text (twips; a negative distance is none).
    static std::int32_t FrameInsetTwips(std::int32_t distance);

public:
    DocxFrameGeometry PlaceFrame(const DocxFrameProps& props, CTextBody* owner, int end) const;

private:
    void InsertString(std::u16string_view text);
    void InsertSpecial(char16_t c);
    // A line break or tab of a run, in the run's format (the text's height on its line).
    void InsertRunSpecial(char16_t c);
    void InsertPageBreak();
    void FormatRange(int from, std::u16string_view text, const DocxRunProps& props);
    void EndParagraph(xmlbind::impl::A_CT_base* pPr);
    // The run format of the paragraph mark pPr gives, over the paragraph's own.
    DocxRunProps MarkProps(xmlbind::impl::A_CT_base* pPr) const;
    // The paragraph's borders and shading on [from, to); after a paragraph that had some, a
    // paragraph without clears them.
    // join: the borders merge with equal ones next to them into one box.
    bool ApplyParagraphBorders(int from, int to, bool join = false);
    bool ApplyParagraphShading(int from, int to);
    int End() const;

    // Sections.
    void CollectSections(xmlbind::impl::A_CT_base* body);
    xmlbind::impl::A_CT_base* NextSection();
    void ApplyBreak(const DocxSectionProps& record, const DocxSectionProps* previous);
    void ApplyColumns(const DocxSectionProps& record);
    void ApplyPageSetup(const DocxSectionProps& record);

    void ReadTheme(xmlbind::impl::A_CT_base* theme);
    // How footnote marks number: the mark style (0 arabic, 1 lower roman, 2 upper and 3 lower
    // letters)
    // and whether they restart on each page.
    // start: the first note's number in each section (numStart, or 1 when the numbering restarts
    // in each section); none keeps counting on.
    struct FootnoteNumbering {
        INT style = 0;
        INT restartEachPage = 0;
        std::optional<INT> start;
    };
    // Endnotes: those referred to (their numbers and elements), the number of the note being
    // read (0 outside a note) and the format of their numbers.
    struct Endnotes {
        std::vector<std::pair<int, xmlbind::impl::A_CT_base*>> due;
        int reading = 0;
        std::uint32_t format = 3; // lowerRoman
        // The separator notes the settings name (none: the part's own separator note), and
        // whether the separator is being read.
        std::vector<std::int64_t> separatorIds;
        bool separator = false;
    } endnotes;
    // The last section whose first note took the start number.
    int startTakenSection = -1;
    // The footnotes part was looked through for its continuation rule.
    bool continuationRuleRead = false;
    // The notes of the footnotes and endnotes parts by id (the first of an id), made at the first
    // reference: looking through the part for each reference made notes cost their number squared.
    std::map<std::int64_t, xmlbind::impl::A_CT_base*> footnotesById, endnotesById;
    bool footnotesIndexed = false, endnotesIndexed = false;
    // The note of that id; null where the part or the note is missing.
    xmlbind::impl::A_CT_base* NoteById(bool endnote, std::int64_t id);
    // A footnotePr of the settings or of a section into out; a missing one changes nothing.
    static void ReadFootnoteProps(const xmlbind::impl::A_CT_base* e, FootnoteNumbering& out);
    FootnoteNumbering documentNotes, sectionNotes;
    void ReadZoom(const xmlbind::impl::A_CT_base* e);
    void ApplyZoom() const;
    void ReadSettings(xmlbind::impl::A_CT_base* settings);
    // The document's background colour as its pages' colour (none: nothing changes).
    void ImportPageColour(xmlbind::impl::A_CT_base* background);

    std::u16string path;
    CWDocument* document;
    std::unique_ptr<DocxPackageReader> package;
    std::string failure; // why the import failed
    std::unique_ptr<CQVWordImpExSite> drawingSite;
    // The VML shape types met so far: later shapes refer to them by id.
    docx::VmlShapetypes vmlShapetypes;
    // The header and footer kinds each section has taken (section, kind): a later part of the
    // same section (a continuous break on the same page) adds none of its own.
    std::set<std::pair<int, int>> headerKindsTaken;
    // The header and footer bodies a part of the file filled.
    std::set<const CTextBody*> headerBodiesFromParts;
    void HideFirstPagePartsNotGiven();
    // Whether the sections so far name a header part, a footer part.
    bool headerNamed = false;
    // The section just opened goes on on the earlier one's pages (a continuous break).
    bool sectionMerged = false;
    bool footerNamed = false;
    // Text just after a symbol inherits its font: where the text names no font, it takes the face
    // before the symbol (afterSymbol is the position after it, -1 when none is due).
    int afterSymbol = -1;
    std::u16string faceBeforeSymbol;
    ImportState state;
    std::map<std::uint32_t, Handler> handlers;
    // The levels of numbering instances whose overridden start a label has taken.
    std::set<std::pair<std::int64_t, int>> startedLevels;
    // Per list style, the body its last label went into, the number each level showed last (as
    // the file's readers count, across bodies: the model counts labels per body) and the copy of
    // the style that carries the count on in that body (-1: the style itself).
    struct ListRun {
        CTextBody* body = nullptr;
        std::array<std::optional<INT>, 9> shown{};
        int carried = -1;
    };
    std::map<int, ListRun> listRuns;
    std::unique_ptr<DocxStyles> styles;
    DocxNumbering numbering;
    docx::ThemeColorMap themeColours{};
    docx::ThemeEffects themeEffects;
    docx::DocxFontResolver fonts;
    std::int32_t defaultTabStop = -1;
    BYTE evenAndOddHeaders = 0;
    // The settings ask for the document's background (its page colour) to be shown.
    bool displayBackgroundShape = false;
    // The settings' compatibilityMode (0 when none is given: the older modes).
    int compatibilityMode = 0;
    std::optional<Zoom> zoom;
    bool stackedDrawings = false;
    // The last paragraph read: its body, start, style id (empty for the default) and what of
    // its spacing depends on the paragraph after it.
    struct LastParagraph {
        CTextBody* body = nullptr;
        int start = 0;
        std::u16string style;
        bool contextual = false;
        bool numbered = false;  // a list item
        bool autoAfter = false; // its spacing after is automatic
    } lastParagraph;
    // The stops the positional tabs of the paragraph being read ask for.
    std::vector<TabStop> positionalStops;
    // The paragraph keeps only those stops (a note separator's rule reaches its own stop).
    bool onlyPositionalStops = false;
    // The alignment a display equation gives the paragraph being read (0: none).
    BYTE mathAlign = 0;
    // The cell body and start of the last paragraph read whose automatic spacing after is on.
    std::pair<CTextBody*, int> autoSpacedLast{};
    bool prevParaHadBorders = false;
    bool prevParaHadShading = false;

    struct SectionEntry {
        DocxSectionProps props;
        xmlbind::impl::A_CT_base* sectPr = nullptr;
    };
    std::vector<SectionEntry> sections;
    int sectionIndex = -1;
    BYTE sectionPending = 1;
    BYTE titlePage = 0;
    int depth = 0;
    DocxFieldManager fields;
    // The contents field whose lines are being read, with the field depth it opened at.
    struct TocImport {
        GFieldTOC* contents = nullptr;
        size_t depth = 0;
        GFieldTOCEntry* line = nullptr; // the line's entry while its words are read
        GFieldTOCEntry* page = nullptr; // the line's page entry, once made
        int lineFrom = 0;               // where the words of a line without a link may begin
        std::vector<std::pair<GFieldTOCEntry*, std::u16string>> targets;
    } toc;
    // A HYPERLINK field to a bookmark whose result words are being read: its cell is placed at
    // the field's end with the words (the bookmark name alone would show "#name").
    struct PendingLink {
        CTextBody* body = nullptr;
        size_t depth = 0;
        int at = 0; // where the field began
        std::u16string address;
        std::u16string words;
        DocxRunProps format;
        bool formatted = false;
    } pendingLink;
    // The field object the last field made, until its result's first words give it their format.
    struct MadeField {
        CTextBody* body = nullptr;
        int pos = -1;
        size_t depth = 0;
    } madeField;
    void PlacePendingLink();
    void DropPendingLinkIn(const CTextBody* scratch);
    // A check box form field being read: its box is its result, shown at the field's end in the
    // state and size its form data give (the file stores no result runs for it).
    struct PendingCheckBox {
        size_t depth = 0; // 0: none
        bool checked = false;
        DocxRunProps format;
        std::optional<docx::FormData> data; // kept in a form mark before the box
    } pendingCheckBox;
    struct PendingForm {
        size_t depth = 0; // 0: none
        bool shown = false; // no outer field hides the result
        bool opened = false;
        docx::FormData data;
    } pendingForm;
    // Only words are read (a drawing object's text in a cell): drawings, objects and notes are
    // left out, tables give their paragraphs, fields and links their results.
    bool wordsOnly = false;
    // The pictures of the box whose words are read, each where the box's lines put it (twips
    // from the box's text area's corner), and that area's width: they are placed over the box.
    struct BoxPicture {
        xmlbind::impl::A_CT_base* element = nullptr;
        double left = 0, top = 0;
    };
    std::vector<BoxPicture>* boxPictures = nullptr;
    double boxTextWidth = 0;
    // A picture met among a box's words: noted at its place in the words, which make room below
    // it for its height when it stands in the line.
    // False for anything but a picture (or with no box being read), which is left out.
    bool NoteBoxPicture(xmlbind::impl::A_CT_base* e);
    // Drawings other than pictures met in the text of a table cell's text box: left out.
    int cellBoxObjectsLeftOut = 0;
    // The cells being read belong to a table that stands in the main text (not in a frame).
    bool cellsInMainText = false;
    int rubyGuidesLeftOut = 0;
    std::vector<std::u16string> objectsLeftOut;
    // Notes the sections' page numbering the text cannot show (formats, restarts) in
    // objectsLeftOut where the document prints page numbers.
    void NoteSectionPageNumbers();
    // The current section's line grid on a main-text paragraph's line height.
    void KeepToLineGrid(GParaStyle& format) const;
    struct PendingFrame {
        DocxFrameProps props;
        CTextBody* body = nullptr;
        CTextBody* owner = nullptr;
    } pendingFrame;
    // The last table's record and the table built from it (one reference held), for tests.
    std::unique_ptr<DocxTableImport> lastTable;
    CTable* lastBuiltTable = nullptr;
    std::vector<GFieldAnchor*> chartAnchors;
    // The frame whose status bar shows this import's progress; none when it shows another's.
    CWCustomFrameData* progress = nullptr;
    void SetProgress(int position);

public:
    const DocxTableImport* LastTableForTesting() const { return lastTable.get(); }
    CTable* LastBuiltTableForTesting() const { return lastBuiltTable; }
    const std::vector<GFieldAnchor*>& ChartsForTesting() const { return chartAnchors; }
    const std::map<std::u16string, INT>& BookmarksForTesting() const { return fields.Bookmarks(); }
};

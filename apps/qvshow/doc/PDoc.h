// CPDoc: the presentation document. Owns the slides and masters (ordered id collections), the
// notes master, the selection, the undo history, the document settings and the queue of lazy
// update commands; hands out slide numbers; tells its observers about changes.
#pragma once

#include "apps/qvshow/doc/OrderIdCollection.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/SlideSite.h"
#include "apps/qvshow/doc/UndoStack.h"
#include "libs/qvcore/doc/QVDoc.h"

#include <map>
#include <memory>

struct IDrawingDocument;
struct IImageSource;
class CPSlide;
class CPNormalSlide;
class CPMasterSlide;
class CPNotesSlide;
class CPSelection;
class CPUpdateCommand;
class CPUpdateCommandBlock;
class CPFontTable;
class CPTextStyle;
struct CPCharFormat;
struct CPParaFormat;
class IMP_commands_document;
class IMP_commands_document_slides;
class CPKeptObjects;

using CPSlideCollection = TOrderIdCollection<CPSlide>;

class CPDoc : public CQVDoc, public IPUndoCommandProvider {
    DECLARE_DYNCREATE(CPDoc)
public:
    // Hints the document itself sends.
    enum : UINT {
        kHintGoToSlide = 256,
        kHintSlidesChanged = 258,
        kHintOpened = 512,
        kHintPageSetup = 513,
        kHintSaved = 514,
        kHintClosing = 515,
        kHintNewDocument = 516,
        kHintSlideInserted = 65537,
    };
    enum : int { kUndoSlideInserted = 1025, kUndoPageSetup = 1026 };

    CPDoc();
    ~CPDoc() override;

    BOOL OnNewDocument() override;
    void OnCloseDocument() override;
    // The selection first, then the document's own commands and the framework's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void LoadFromStorage() override;
    void SaveToStorage(CObject* pObject = nullptr) override;
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;
    BOOL DoFileSave() override;
    // Save As (no path) asks the program's file prompt, which offers the presentation's types;
    // FALSE when cancelled or the save failed (a file that was not there before is removed).
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    // The program's file prompt (path in and out, title string id, flags, open, out format
    // index); without one, Save As asks the framework's.
    using PromptFileNameFn = BOOL (*)(CString& path, UINT titleId, DWORD flags, BOOL open, int* formatIndex);
    static void SetPromptFileName(PromptFileNameFn prompt);
    // Saves a modified document; an unnamed one asks first, once until it is found unmodified.
    int OnAutoSave() override;

    // ---- files ----
    // 1 .ppt, 2 .pps, 3-6 the package kinds (5 always saved under a new name), 0 none; from
    // the format strings when the resources hold them.
    static int GetFormatType(LPCWSTR path);
    struct SummaryCounts {
        DWORD slides = 0, notes = 0, paragraphs = 0, words = 0, hidden = 0;
    };
    // What the summary information carries of the presentation.
    SummaryCounts CountSummary();
    // Counts and the presentation format into the summary information (before a save).
    void UpdateSummaryInfo();
    // The package route (set by the package library); null: packages do not open. On failure it
    // says why in `reason` (when given).
    using PackageRoute = BOOL (*)(CPDoc* doc, LPCWSTR path, bool saving, CString* reason);
    static void SetPackageRoute(PackageRoute route);
    // The program runs only to show presentations: a show file (.pps, .ppsx) opened then starts
    // its show at once, and the end of a ".pps" show ends the program. Start-up never sets it.
    static void SetShowOnly(bool on);
    static bool IsShowOnly();
    // Starts a show from the first slide (installed by the views); null: a show file opens as
    // any other.
    using ShowStarter = bool (*)(CPDoc* doc);
    static void SetShowStarter(ShowStarter starter);
    // The show window is gone: after a show of a ".pps" file while show-only the program ends.
    void OnShowEnded();
    const CString& DocumentName() const { return m_documentName; }
    BOOL GetQVDocumentThumbnailPosible() override { return 1; }
    // The first slide at a third of the page size as an enhanced metafile; 0 without slides.
    BOOL GetQVDocumentThumbnail(HENHMETAFILE& hEmf) override;

    // ---- undo ----
    bool Undo(int contextValue);
    bool Undo();
    bool Redo(int contextValue);
    bool Redo();
    // Null while recording is suspended; sets the modified flag when a record is returned.
    CPUndoCommandData* AddUndoCommand(IPUndoCommandProvider* provider, int arg, int commandId, DWORD flags);
    void SuspendUndo() { m_undo.Suspend(); }
    void ResumeUndo() { m_undo.Resume(); }
    CPUndoImpl& UndoStack() { return m_undo; }
    IMP_commands_document_slides* SlideCommands() const { return m_slideCommands.get(); }

    // ---- slides ----
    // Null when the root drawing cannot be made (nothing inserted, recorded or announced).
    CPSlide* InsertNewSlide(int layout, bool select, bool notify);
    CPNormalSlide* CreateNormalSlide();
    CPNormalSlide* CreateSlideFromMaster(int layout);
    CPSlide* InsertSlideAfterCurrent(int layout);
    CPMasterSlide* CreateMaster();
    CPMasterSlide* AddNewMaster();
    CPNotesSlide* GetNotesMaster(int importFlags, bool importing);
    bool CreateNotesSlideFor(CPSlide* slide, int importFlags, bool importing);
    // Import: a normal slide whose master is resolved by number when loading finishes.
    CPNormalSlide* AppendImportedSlide(int masterNumber, int importFlags);
    // Import: kind -1 a slide master, else a title master following master `kind`.
    CPMasterSlide* AppendImportedMaster(int kind, int importFlags);
    // Completes every slide after an import and drops masters no slide uses.
    bool FinishLoading();
    // Empties the document before an import (no undo).
    void ClearForImport();
    int NextSlideNumber() { return ++m_slideCounter; }
    int NextMasterNumber() { return int(0x80000000u | unsigned(++m_masterCounter)); }

    // ---- the filter's side (the COM callbacks forward here) ----
    // Kind 0 a slide of master `number`, 1 a master (-1 slide master, else a title master of
    // that master), 2-4 the spare slide no collection holds; null for other kinds.
    CPSlide* FilterCreateSlide(int kind, int number, int importFlags);
    int FilterGetSlideCount() const { return m_slides->GetCount() + m_masters->GetCount(); }
    // Masters first, then slides; null past both.
    CPSlide* FilterGetSlide(int index, int* isMaster, int* masterNumber, int* masterFlags) const;
    void FilterSetSlideSize(int code, int width, int height);
    void FilterGetSlideSize(int* code, int* width, int* height) const;
    // Kind 3 the slides' record, 4 the notes' one; null otherwise or while unset.
    const CPHeaderFooterSettings* FilterGetHeadersFooters(int kind) const;
    CPNormalSlide* SpareSlide();
    // The file's default character and paragraph formats; null until a file gives them.
    const CPCharFormat* DefaultCharFormat() const { return m_defaultChar.get(); }
    const CPParaFormat* DefaultParaFormat() const { return m_defaultPara.get(); }
    void SetDefaultCharFormat(const CPCharFormat& format);
    void SetDefaultParaFormat(const CPParaFormat& format);
    // The size from which its slide text is pair-kerned, in twips (0: none), as the masters of
    // an Open XML deck ask it; kept for drawing only.
    WORD TextKerning() const { return m_textKerning; }
    void SetTextKerning(WORD twips) { m_textKerning = twips; }
    // The picture pool pictures of slides live in; null without the graphics component.
    IImageSource* ImagePool() const { return m_imagePool; }
    // Objects a file brought whose class does not run here, kept for the save (made on first use).
    CPKeptObjects& KeptObjects();

    // ---- commands ----
    // The new-slide command without the dialog (the dialog option is for the program).
    CPSlide* NewSlideCommand();
    void DuplicateSelectedSlides();
    void GoToPreviousSlide() { GoToNeighbour(-1); }
    void GoToNextSlide() { GoToNeighbour(1); }
    void GoToFirstSlide() { GoToEnd(true); }
    void GoToLastSlide() { GoToEnd(false); }
    void ShowMasters();
    void ShowSlides();
    // Page setup as one undoable step (record 1026); slides follow lazily.
    void ChangePageSetup(int sizeKind, int orientation, int width, int height);

    // ---- observers ----
    void AddObserver(IPDocObserver* observer);
    void RemoveObserver(IPDocObserver* observer);
    void Notify(UINT hint, LPARAM param) { m_observers.Broadcast(nullptr, hint, param); }
    IPSObserver* Subject() { return &m_observers; }

    // ---- lazy update commands ----
    // Null when no slide (flag 1) or master (flag 2) would follow it.
    CPUpdateCommand* MakeUpdateCommand(int flags);
    void QueueUpdateCommand(CPUpdateCommand* command);
    int ApplyPendingUpdates(CPSlide* slide, int first);
    int UpdateCommandCount() const;

    CPSlideCollection* Slides() const { return m_slides; }
    CPSlideCollection* Masters() const { return m_masters; }
    CPSlideCollection* CurrentCollection() const { return m_current; }
    CPSelection* GetSelection() const { return m_selection; }
    CPNotesSlide* NotesMaster() const { return m_notesMaster; }
    CPDocSettings& Settings() { return m_settings; }
    CPSlideShowSettings& SlideShowSettings() { return m_slideShow; }
    // Null until set (by the filter); slides without their own record use these.
    CPHeaderFooterSettings* SlideHeadersFooters() const { return m_slideHeaders.get(); }
    CPHeaderFooterSettings* NotesHeadersFooters() const { return m_notesHeaders.get(); }
    void SetSlideHeadersFooters(const CPHeaderFooterSettings* h)
    {
        m_slideHeaders = h ? std::make_unique<CPHeaderFooterSettings>(*h) : nullptr;
    }
    void SetNotesHeadersFooters(const CPHeaderFooterSettings* h)
    {
        m_notesHeaders = h ? std::make_unique<CPHeaderFooterSettings>(*h) : nullptr;
    }
    IDrawingDocument* DrawingDocument() const { return m_drawingDocument; }
    CPFontTable* FontTable() const { return m_fonts; }
    // Adds a picture file to the image pool: its id (0 for an empty path or without a pool, -1
    // for a file that is no picture) and its size (0 x 0 when unknown).
    LONG AddPictureFile(const std::u16string& path, LONG* width, LONG* height);
    // The style of free text; null until a document is made or imported.
    CPTextStyle* DefaultTextStyle() const { return m_defaultStyle; }
    IPSSlide* NormalSite() { return &m_normalSite; }
    IPSSlide* MasterSite() { return &m_masterSite; }

    // IPUndoCommandProvider: page-setup records.
    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    bool Undo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Redo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Discard(CPUndoCommandData*) override { return true; }
    // The item a container embeds this presentation through (made once).
    COleServerItem* OnGetEmbeddedItem() override;

protected:
    void OnEditUndo() { Undo(); }
    void OnEditRedo() { Redo(); }
    void OnUpdateEditUndo(CCmdUI* ui);
    void OnUpdateEditRedo(CCmdUI* ui);
    void OnDuplicateSlides() { DuplicateSelectedSlides(); }
    void OnUpdateDuplicateSlides(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    class SlideSite final : public IPSSlide {
    public:
        SlideSite(CPDoc* doc, bool masters) : m_doc(doc), m_masters(masters) {}
        CPDoc* GetDocument() override { return m_doc; }
        CPSelection* GetSelection() override;
        int Activate() override;
        int RemoveSlide(CPSlide* slide) override;
        int InsertSlide(CPSlide* slide, int index) override;
        int IndexOfSlide(CPSlide* slide) override;
        int MoveSlide(CPSlide* slide, int delta) override;
        CPSlide* FindMaster(int number) override;
        int ApplyPendingUpdates(CPSlide* slide, int first) override { return m_doc->ApplyPendingUpdates(slide, first); }
        CPSlide* CreateSlide() override;
        bool CreateNotesSlide(CPSlide* slide, int importFlags, bool importing) override
        {
            return m_doc->CreateNotesSlideFor(slide, importFlags, importing);
        }

    private:
        CPDoc* m_doc;
        bool m_masters;
    };

    class XSObserver final : public IPSObserver {
    public:
        explicit XSObserver(CPDoc* doc) : m_doc(doc) {}
        CPDoc* GetDocument() override { return m_doc; }
        CPSelection* GetSelection() override;
        void RemoveObserver(IPDocObserver* observer) override;
        void Broadcast(IPDocObserver* origin, UINT hint, LPARAM param) override;
        void Notify(IPDocObserver* origin, UINT hint, LPARAM param) override;
        void Add(IPDocObserver* observer);

    private:
        CPDoc* m_doc;
        std::map<int, IPDocObserver*> m_map;
        int m_lastCookie = 0;
    };

    // Gives a new slide its site, root drawing, number and update index; false (slide
    // destroyed) when no root drawing can be made.
    bool PrepareSlide(CPSlide* slide, IPSSlide* site, int number);
    void GoToNeighbour(int direction);
    void GoToEnd(bool first);
    bool ReadPageSetupBlock(CPUndoCommandData* record);

    std::unique_ptr<CPUpdateCommandBlock> m_updates;
    CPUndoImpl m_undo;
    SlideSite m_normalSite{this, false};
    SlideSite m_masterSite{this, true};
    XSObserver m_observers{this};
    IDrawingDocument* m_drawingDocument = nullptr;
    IImageSource* m_imagePool = nullptr;
    CPSelection* m_selection = nullptr;
    CPNotesSlide* m_notesMaster = nullptr;
    CPSlideCollection* m_slides = nullptr;
    CPSlideCollection* m_masters = nullptr;
    CPSlideCollection* m_current = nullptr;
    int m_slideCounter = 0;
    int m_masterCounter = 0;
    CPDocSettings m_settings;
    CPSlideShowSettings m_slideShow;
    std::unique_ptr<CPHeaderFooterSettings> m_slideHeaders;
    std::unique_ptr<CPHeaderFooterSettings> m_notesHeaders;
    CString m_documentName;
    // Where the file being opened is damaged, as the filter said (a clause), for the failed
    // open's message; empty when the filter said nothing.
    std::u16string m_openDamage;
    BYTE m_autoSaveGuard = 0;
    CPFontTable* m_fonts = nullptr;
    CPNormalSlide* m_spare = nullptr;
    CPTextStyle* m_defaultStyle = nullptr;
    std::unique_ptr<CPCharFormat> m_defaultChar;
    std::unique_ptr<CPParaFormat> m_defaultPara;
    WORD m_textKerning = 0;
    // The document's command topics, consulted after the selection.
    std::unique_ptr<IMP_commands_document> m_commands;
    std::unique_ptr<IMP_commands_document_slides> m_slideCommands;
    std::unique_ptr<CPKeptObjects> m_keptObjects;
};

// Cut, Copy, Paste and Paste Special of slide objects. Objects leave in one format, "Office
// Drawing Shape Format" (the drawing record stream the PowerPoint filter writes); a paste takes
// that format first, then text (RTF, Unicode, ANSI) as a new text box, then a picture.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>

class COlePasteSpecialDialog;
class CPDoc;
class CPSlide;

class CPClipboardIO {
public:
    // Null without a document or slide; one hub serves one command.
    static std::unique_ptr<CPClipboardIO> Create(CPDoc* doc, CPSlide* slide);
    ~CPClipboardIO();
    CPClipboardIO(const CPClipboardIO&) = delete;
    CPClipboardIO& operator=(const CPClipboardIO&) = delete;

    // The drawing format's clipboard id.
    static UINT DrawingFormat();

    // The selection has objects.
    bool CanCopy() const;
    // E_FAIL with nothing selected (the clipboard is left as it was).
    HRESULT Copy();
    // Copy, then the selected objects are deleted as one undo step.
    HRESULT Cut();
    // One of the accepted formats is on the clipboard.
    bool CanPaste() const;
    // Drawings, else text, else a picture; a failed drawing or text paste falls back to a
    // picture. Pasted objects become the selection.
    HRESULT Paste();
    // The format picked in Paste Special; a format no exchange takes pastes nothing (S_FALSE).
    HRESULT PasteFormat(UINT format);
    // Offers the formats in the dialog and pastes the one picked; S_OK also when cancelled or
    // when the pick is a format nothing takes.
    HRESULT PasteSpecial();
    // The dialog's list, in order: the drawing format, the pictures, the embedded object, then
    // RTF, ANSI and Unicode text.
    static void AddPasteSpecialFormats(COlePasteSpecialDialog& dialog);

private:
    CPClipboardIO(CPDoc* doc, CPSlide* slide) : m_doc(doc), m_slide(slide) {}
    HRESULT PasteDrawings();
    // format 0: the first available of RTF, Unicode and ANSI text.
    HRESULT PasteText(UINT format);
    // format 0: the picture pool chooses.
    HRESULT PasteImage(UINT format);
    bool CanPasteDrawings() const;
    bool CanPasteText() const;
    bool CanPasteImage() const;

    CPDoc* m_doc;
    CPSlide* m_slide;
};

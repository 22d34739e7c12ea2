// The text object model of Rich Edit: the document (ITextDocument, answered by the text
// services object), ranges and the selection. Positions count UTF-16 units from 0; a range
// keeps its place while the text around it changes. Character formats, paragraph formats and
// story enumeration (ITextFont, ITextPara, ITextStoryRanges) are not offered: their getters
// answer E_NOTIMPL. Through IDispatch nothing is answered either (E_NOTIMPL).
#pragma once

#include "platform/com/OaIdl.h"

struct ITextRange;
struct ITextSelection;
struct ITextFont;
struct ITextPara;
struct ITextStoryRanges;

enum tomConstants : LONG {
    tomFalse = 0,
    tomTrue = -1,
    tomUndefined = -9999999,
    tomToggle = -9999998,
    tomAutoColor = -9999997,
    tomDefault = -9999996,
    tomSuspend = -9999995,
    tomResume = -9999994,
    tomApplyNow = 0,
    tomApplyLater = 1,
    tomTrackParms = 2,
    tomCacheParms = 3,
    tomBackward = (LONG)0xC0000001,
    tomForward = 0x3FFFFFFF,
    tomMove = 0,
    tomExtend = 1,
    // selection types
    tomNoSelection = 0,
    tomSelectionIP = 1,
    tomSelectionNormal = 2,
    tomSelectionFrame = 3,
    tomSelectionColumn = 4,
    tomSelectionRow = 5,
    tomSelectionBlock = 6,
    tomSelectionInlineShape = 7,
    tomSelectionShape = 8,
    // selection flags
    tomSelStartActive = 1,
    tomSelAtEOL = 2,
    tomSelOvertype = 4,
    tomSelActive = 8,
    tomSelReplace = 16,
    tomEnd = 0,
    tomStart = 32,
    tomCollapseEnd = 0,
    tomCollapseStart = 1,
    // units
    tomCharacter = 1,
    tomWord = 2,
    tomSentence = 3,
    tomParagraph = 4,
    tomLine = 5,
    tomStory = 6,
    tomScreen = 7,
    tomSection = 8,
    tomColumn = 9,
    tomRow = 10,
    tomWindow = 11,
    tomCell = 12,
    tomCharFormat = 13,
    tomParaFormat = 14,
    tomTable = 15,
    tomObject = 16,
    // find flags
    tomMatchWord = 2,
    tomMatchCase = 4,
    // ChangeCase types
    tomLowerCase = 0,
    tomUpperCase = 1,
    tomTitleCase = 2,
    tomSentenceCase = 4,
    tomToggleCase = 5,
    // story types
    tomUnknownStory = 0,
    tomMainTextStory = 1,
    // paste and open formats
    tomRTF = 0x1,
    tomText = 0x2,
};

struct ITextDocument : IDispatch {
    STDMETHOD(GetName)(BSTR* pName) PURE;
    STDMETHOD(GetSelection)(ITextSelection** ppSel) PURE;
    STDMETHOD(GetStoryCount)(LONG* pCount) PURE;
    STDMETHOD(GetStoryRanges)(ITextStoryRanges** ppStories) PURE;
    // tomTrue while nothing changed since the text was loaded or SetSaved(tomTrue).
    STDMETHOD(GetSaved)(LONG* pValue) PURE;
    STDMETHOD(SetSaved)(LONG Value) PURE;
    STDMETHOD(GetDefaultTabStop)(FLOAT* pValue) PURE;
    STDMETHOD(SetDefaultTabStop)(FLOAT Value) PURE;
    STDMETHOD(New)() PURE;
    STDMETHOD(Open)(VARIANT* pVar, LONG Flags, LONG CodePage) PURE;
    STDMETHOD(Save)(VARIANT* pVar, LONG Flags, LONG CodePage) PURE;
    STDMETHOD(Freeze)(LONG* pCount) PURE;
    STDMETHOD(Unfreeze)(LONG* pCount) PURE;
    STDMETHOD(BeginEditCollection)() PURE;
    STDMETHOD(EndEditCollection)() PURE;
    // *pCount: the steps undone (redone); S_FALSE when fewer than Count were possible.
    STDMETHOD(Undo)(LONG Count, LONG* pCount) PURE;
    STDMETHOD(Redo)(LONG Count, LONG* pCount) PURE;
    // Positions are clamped into the story; the range is new and owned by the caller.
    STDMETHOD(Range)(LONG cpActive, LONG cpAnchor, ITextRange** ppRange) PURE;
    STDMETHOD(RangeFromPoint)(LONG x, LONG y, ITextRange** ppRange) PURE;
};
QV_DECLARE_INTERFACE_IID(ITextDocument, "8CC497C0-A1DF-11CE-8098-00AA0047BE5D");

struct ITextRange : IDispatch {
    STDMETHOD(GetText)(BSTR* pbstr) PURE;
    STDMETHOD(SetText)(BSTR bstr) PURE;
    STDMETHOD(GetChar)(LONG* pChar) PURE;
    STDMETHOD(SetChar)(LONG Char) PURE;
    STDMETHOD(GetDuplicate)(ITextRange** ppRange) PURE;
    STDMETHOD(GetFormattedText)(ITextRange** ppRange) PURE;
    STDMETHOD(SetFormattedText)(ITextRange* pRange) PURE;
    STDMETHOD(GetStart)(LONG* pcpFirst) PURE;
    STDMETHOD(SetStart)(LONG cpFirst) PURE;
    STDMETHOD(GetEnd)(LONG* pcpLim) PURE;
    STDMETHOD(SetEnd)(LONG cpLim) PURE;
    STDMETHOD(GetFont)(ITextFont** pFont) PURE;
    STDMETHOD(SetFont)(ITextFont* pFont) PURE;
    STDMETHOD(GetPara)(ITextPara** pPara) PURE;
    STDMETHOD(SetPara)(ITextPara* pPara) PURE;
    STDMETHOD(GetStoryLength)(LONG* pCount) PURE;
    STDMETHOD(GetStoryType)(LONG* pValue) PURE;
    STDMETHOD(Collapse)(LONG bStart) PURE;
    STDMETHOD(Expand)(LONG Unit, LONG* pDelta) PURE;
    STDMETHOD(GetIndex)(LONG Unit, LONG* pIndex) PURE;
    STDMETHOD(SetIndex)(LONG Unit, LONG Index, LONG Extend) PURE;
    STDMETHOD(SetRange)(LONG cpAnchor, LONG cpActive) PURE;
    STDMETHOD(InRange)(ITextRange* pRange, LONG* pValue) PURE;
    STDMETHOD(InStory)(ITextRange* pRange, LONG* pValue) PURE;
    STDMETHOD(IsEqual)(ITextRange* pRange, LONG* pValue) PURE;
    STDMETHOD(Select)() PURE;
    STDMETHOD(StartOf)(LONG Unit, LONG Extend, LONG* pDelta) PURE;
    STDMETHOD(EndOf)(LONG Unit, LONG Extend, LONG* pDelta) PURE;
    STDMETHOD(Move)(LONG Unit, LONG Count, LONG* pDelta) PURE;
    STDMETHOD(MoveStart)(LONG Unit, LONG Count, LONG* pDelta) PURE;
    // Moves the end by Count units (tomCharacter, tomWord, tomParagraph, tomStory,
    // tomCharFormat, tomParaFormat); *pDelta is the number of units moved, S_FALSE when none.
    STDMETHOD(MoveEnd)(LONG Unit, LONG Count, LONG* pDelta) PURE;
    STDMETHOD(MoveWhile)(VARIANT* Cset, LONG Count, LONG* pDelta) PURE;
    STDMETHOD(MoveStartWhile)(VARIANT* Cset, LONG Count, LONG* pDelta) PURE;
    STDMETHOD(MoveEndWhile)(VARIANT* Cset, LONG Count, LONG* pDelta) PURE;
    STDMETHOD(MoveUntil)(VARIANT* Cset, LONG Count, LONG* pDelta) PURE;
    STDMETHOD(MoveStartUntil)(VARIANT* Cset, LONG Count, LONG* pDelta) PURE;
    STDMETHOD(MoveEndUntil)(VARIANT* Cset, LONG Count, LONG* pDelta) PURE;
    STDMETHOD(FindText)(BSTR bstr, LONG Count, LONG Flags, LONG* pLength) PURE;
    STDMETHOD(FindTextStart)(BSTR bstr, LONG Count, LONG Flags, LONG* pLength) PURE;
    STDMETHOD(FindTextEnd)(BSTR bstr, LONG Count, LONG Flags, LONG* pLength) PURE;
    STDMETHOD(Delete)(LONG Unit, LONG Count, LONG* pDelta) PURE;
    // pVar null: the clipboard. Otherwise a VARIANT whose VT_UNKNOWN/VT_DISPATCH member is a
    // data object (or a VT_UNKNOWN** / VT_DISPATCH** by reference that receives one).
    STDMETHOD(Cut)(VARIANT* pVar) PURE;
    STDMETHOD(Copy)(VARIANT* pVar) PURE;
    // Format 0: the best the source offers ("Rich Text Format", then Unicode text).
    STDMETHOD(Paste)(VARIANT* pVar, LONG Format) PURE;
    STDMETHOD(CanPaste)(VARIANT* pVar, LONG Format, LONG* pValue) PURE;
    STDMETHOD(CanEdit)(LONG* pValue) PURE;
    STDMETHOD(ChangeCase)(LONG Type) PURE;
    STDMETHOD(GetPoint)(LONG Type, LONG* px, LONG* py) PURE;
    STDMETHOD(SetPoint)(LONG x, LONG y, LONG Type, LONG Extend) PURE;
    STDMETHOD(ScrollIntoView)(LONG Value) PURE;
    STDMETHOD(GetEmbeddedObject)(IUnknown** ppObject) PURE;
};
QV_DECLARE_INTERFACE_IID(ITextRange, "8CC497C2-A1DF-11CE-8098-00AA0047BE5D");

// The services' own selection: moving it moves what the user sees selected.
struct ITextSelection : ITextRange {
    STDMETHOD(GetFlags)(LONG* pFlags) PURE;
    STDMETHOD(SetFlags)(LONG Flags) PURE;
    STDMETHOD(GetType)(LONG* pType) PURE;
    STDMETHOD(MoveLeft)(LONG Unit, LONG Count, LONG Extend, LONG* pDelta) PURE;
    STDMETHOD(MoveRight)(LONG Unit, LONG Count, LONG Extend, LONG* pDelta) PURE;
    STDMETHOD(MoveUp)(LONG Unit, LONG Count, LONG Extend, LONG* pDelta) PURE;
    STDMETHOD(MoveDown)(LONG Unit, LONG Count, LONG Extend, LONG* pDelta) PURE;
    STDMETHOD(HomeKey)(LONG Unit, LONG Extend, LONG* pDelta) PURE;
    STDMETHOD(EndKey)(LONG Unit, LONG Extend, LONG* pDelta) PURE;
    STDMETHOD(TypeText)(BSTR bstr) PURE;
};
QV_DECLARE_INTERFACE_IID(ITextSelection, "8CC497C1-A1DF-11CE-8098-00AA0047BE5D");

// Undo operations of a body's selection and characters. Each replays through the body's
// editing primitives, which record nothing while the stack replays.
#pragma once

#include "apps/qvwrite/undo/OperationItem.h"

#include <memory>
#include <string>

class CWOpSelect : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSelect)
public:
    CWOpSelect(CTextBody* body, int start, int end) : body(body), start(start), end(end) {}
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int start, end;
};

class CWOpUnSelect : public CWOpSelect {
    DECLARE_DYNAMIC(CWOpUnSelect)
public:
    using CWOpSelect::CWOpSelect;
    int Undo() override { return CWOpSelect::Redo(); }
    int Redo() override { return CWOpSelect::Undo(); }
    CString GetDescription() override;
};

class CWOpReplaceText : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpReplaceText)
public:
    CWOpReplaceText(CTextBody* body, int position, std::u16string newText, std::u16string oldText)
        : body(body), position(position), newText(std::move(newText)), oldText(std::move(oldText))
    {
    }
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int position;
    std::u16string newText, oldText;
};

// A case change of a range: only the letters are written back.
class CWChangeCaseText : public CWOpReplaceText {
    DECLARE_DYNAMIC(CWChangeCaseText)
public:
    using CWOpReplaceText::CWOpReplaceText;
    int Undo() override;
    int Redo() override;

protected:
    void WriteLetters(const std::u16string& letters);
};

class CWAutocorrectText : public CWChangeCaseText {
    DECLARE_DYNAMIC(CWAutocorrectText)
public:
    using CWChangeCaseText::CWChangeCaseText;
    int Undo() override;
    int Redo() override;
};

class CWOpInsertText : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpInsertText)
public:
    CWOpInsertText(CTextBody* body, int position, std::u16string text)
        : body(body), position(position), text(std::move(text))
    {
    }
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;
    // A typing run merges unless the text holds a line feed, return, form feed sequence.
    CTextBody* MergeBody(bool deleting) const override;

    CTextBody* body;
    int position;
    std::u16string text;
};

class CWOpSetFontStyle;
class CWOpSetParaStyle;
class CWOpSetBorder;
class CWOpSetShade;

class CWOpDeleteText : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpDeleteText)
public:
    // Before the deletion: the caret, the character and paragraph formats, the borders and the
    // shading of the range are read from the body, for undo to put back.
    CWOpDeleteText(CTextBody* body, int start, int end, std::u16string text);
    ~CWOpDeleteText() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;
    CTextBody* MergeBody(bool deleting) const override;

    CTextBody* body;
    int start, end;
    int caret;
    std::u16string text;
    std::unique_ptr<CWOpSetFontStyle> fontOp;
    std::unique_ptr<CWOpSetParaStyle> paraOp;
    std::unique_ptr<CWOpSetBorder> borderOp;
    std::unique_ptr<CWOpSetShade> shadeOp;
};

// The label, then " - '", the first ten characters (controls as spaces, "..." from ten on) and
// "'" when the text is not empty.
CString DescribeTextOperation(UINT labelId, const std::u16string& text);

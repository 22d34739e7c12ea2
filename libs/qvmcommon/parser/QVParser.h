// CQVParser: finds macro headers and their "End Sub" lines in macro text and rewrites With
// statements on dotted objects into nested With blocks.
#pragma once

#include "libs/qvmcommon/common/QVArray.h"
#include "libs/qvmcommon/parser/CompareToken.h"

#include <vector>

class CBeginMacroPos : public CQVObject {
    DECLARE_DYNCREATE(CBeginMacroPos)
public:
    CBeginMacroPos(int headerStart = -1, int nameStart = -1, int nameLength = 0);
    ~CBeginMacroPos() override;
    void CopyClass(const CQVObject& source) override;
    int m_nHeaderStart;
    int m_nNameStart;
    int m_nNameLength;
};

class CQVParser : public CQVObject, public CStringProcessor {
public:
    CQVParser();
    ~CQVParser() override;

    // The first macro header at or after start; FALSE with all outputs -1.
    BOOL FindSubHeader(const CString& text, int start, int& headerStart, int& nameStart, int& nameLength) const;
    // The first "End Sub" line at or after start; end is the position after "Sub".
    BOOL FindEndSub(const CString& text, int start, int& end) const;
    BOOL FindNextMacro(const CString& text, int start, int& headerStart, int& nameStart, int& nameLength,
                       int& end) const;
    // Every macro header in text order (new CBeginMacroPos objects the caller owns). A last
    // header without "End Sub" is listed too, so that its caller can report it.
    BOOL GetMacroPositions(const CString& text, CQVArray& positions) const;
    // The first "End Sub" line at or after start: its start and the length up to after "Sub".
    BOOL FindEndSubLine(const CString& text, int start, int& lineStart, int& length) const;
    // Splits With statements on dotted objects into nested blocks; TRUE when the text changed.
    // insertedBreaks receives the positions of the line breaks added, for mapping lines back.
    BOOL ExpandWithStatements(CString& text, std::vector<int>* insertedBreaks = nullptr) const;
    // The line of the original text that a line of the expanded text came from.
    static int MapExpandedLine(const CString& expanded, const std::vector<int>& insertedBreaks, int line);

    BOOL FindSequence(const CString& text, const CQVParseSequence& seq, int from, int to, int& matchStart,
                      int& matchEnd) const;
    int CountSequence(const CString& text, const CQVParseSequence& seq, int from, int to) const;
    BOOL IsBalanced(const CString& text, const CQVParseSequence& opener, const CQVParseSequence& closer, int from,
                    int to, int& difference) const;
    BOOL FindBlockEnd(const CString& text, const CQVParseSequence& opener, const CQVParseSequence& closer, int from,
                      int& end, int& difference) const;
    void SkipParenthesised(const CString& text, int& pos) const;

private:
    BOOL FindWithBlock(const CString& text, int from, int& statementStart, int& objectPos, int& blockEnd) const;
    BOOL HasDottedWithTarget(const CString& text, int objectPos, int blockEnd) const;
    // The first line at or after start whose first non-blank text is "End Sub".
    BOOL EndSubLine(const CString& text, int start, int& lineStart, int& end) const;
};

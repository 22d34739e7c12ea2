// CWTextExpression: a find text parsed into literal characters and special codes ("^p", "^t",
// …), with the conversions of replace texts.
#pragma once

#include "libs/qvcore/textfind/TextInterfaces.h"

#include <string>
#include <string_view>
#include <vector>

class CWTextExpression : public textFRG::ITextExpression {
public:
    struct Token {
        INT code;    // the character, or the special code
        INT special; // 1: a special code
    };

    CWTextExpression() = default;
    explicit CWTextExpression(std::u16string_view text) { Parse(text); }
    ~CWTextExpression() override;

    // "^" and a special symbol give the symbol's code ("^^" a literal caret); everything else
    // is literal.
    void Parse(std::u16string_view text);

    // 0 (and '\0') beyond the last token.
    int IsSpecialChar(LONG i) const override;
    WCHAR GetChar(LONG i) const override;
    textFRG::CharacterSpecial GetSpecialChar(LONG i) const override;
    LONG GetLength() const override { return LONG(m_tokens.size()); }

    // The replace text with "\N" (N from 1) replaced by what the N-th wildcard of this
    // expression matched at pos of doc; "\\" is one backslash.
    std::u16string ToLiteral(std::u16string_view replace, const textFRG::IDocText& doc, LONG pos) const;

    std::vector<Token> m_tokens;
};

// True when a backslash is followed by a digit 1..9.
bool HasBackReference(std::u16string_view text);
// The characters an expression stands for: special codes as their characters, wildcards "?".
std::u16string LiteralToText(const textFRG::ITextExpression& expression);
// "^" sequences of codes that stand for a character (p, t, ^, +, =, l) replaced by it.
std::u16string ResolveSpecialChars(std::u16string_view text);

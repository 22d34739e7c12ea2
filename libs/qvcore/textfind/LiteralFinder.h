// The document text matched by one special element of a find expression, for the back
// references (\1 … \9) of a replacement text.
#pragma once

#include "libs/qvcore/textfind/TextInterfaces.h"

#include <vector>

namespace textFRG {

// An expression made of copied document positions.
class CLiteral : public ITextExpression {
public:
    struct Element {
        WORD value = 0;   // the character, or the special code
        int special = 0;  // 1: a special position
    };
    CLiteral() = default;
    explicit CLiteral(std::vector<Element> elements) : m_elements(std::move(elements)) {}
    ~CLiteral() override;

    // 0 outside the elements.
    int IsSpecialChar(LONG i) const override;
    // '?' outside the elements.
    WCHAR GetChar(LONG i) const override;
    // 1 outside the elements.
    CharacterSpecial GetSpecialChar(LONG i) const override;
    LONG GetLength() const override { return LONG(m_elements.size()); }
    const std::vector<Element>& Elements() const { return m_elements; }

private:
    std::vector<Element> m_elements;
};

class CLiteralFinderSingleton {
public:
    static CLiteralFinderSingleton* GetInstance();
    // A new literal (the caller deletes it): the positions that special element n (counted from
    // 0) of expr matched when expr matched doc at position s; empty when expr has fewer special
    // elements.
    CLiteral* GetLiteral(int n, const IDocText& doc, const ITextExpression& expr, LONG s) const;

private:
    CLiteralFinderSingleton() = default;
    // Positions the element of the code covers at p, looking no further than limit.
    static LONG GetRegLitLength(const IDocText& doc, LONG p, int code, LONG limit);
    static bool IsTextSingleChar(int code);
    static CLiteralFinderSingleton* m_pLFinder;
};

} // namespace textFRG

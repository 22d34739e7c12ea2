/*
 * Recovers which document positions one special element of an expression covered, once a match at
 * a known start exists. GetLiteral replays the expression from that start, asking CTextFinder for
 * the length of each white space or integer run, and copies the wanted stretch into a new
 * CLiteral. The copy no longer depends on the document, so later edits do not change it.
 */
#include "libs/qvcore/textfind/LiteralFinder.h"

#include "libs/qvcore/textfind/TextFinder.h"

namespace textFRG {

CLiteral::~CLiteral() = default;

int CLiteral::IsSpecialChar(LONG i) const
{
    return i >= 0 && i < LONG(m_elements.size()) ? m_elements[size_t(i)].special : 0;
}

// The character and the special code share one field, so IsSpecialChar has to be asked first to
// know which getter gives a meaningful result.
WCHAR CLiteral::GetChar(LONG i) const
{
    return i >= 0 && i < LONG(m_elements.size()) ? WCHAR(m_elements[size_t(i)].value) : u'?';
}

CharacterSpecial CLiteral::GetSpecialChar(LONG i) const
{
    return i >= 0 && i < LONG(m_elements.size()) ? CharacterSpecial(m_elements[size_t(i)].value) : csTab;
}

CLiteralFinderSingleton* CLiteralFinderSingleton::m_pLFinder = nullptr;

CLiteralFinderSingleton* CLiteralFinderSingleton::GetInstance()
{
    if (m_pLFinder == nullptr)
        m_pLFinder = new CLiteralFinderSingleton;
    return m_pLFinder;
}

bool CLiteralFinderSingleton::IsTextSingleChar(int code)
{
    return code != csWhiteSpace && code != csInteger;
}

LONG CLiteralFinderSingleton::GetRegLitLength(const IDocText& doc, LONG p, int code, LONG limit)
{
    if (IsTextSingleChar(code))
        return 1;
    LONG run = CTextFinder::IsCharSpecial(doc, p, code, limit);
    // A run that does not match still counts as one position, so the replay moves on and the
    // copied length is at least 1.
    return run > 0 ? run : 1;
}

CLiteral* CLiteralFinderSingleton::GetLiteral(int n, const IDocText& doc, const ITextExpression& expr, LONG s) const
{
    const LONG count = expr.GetLength();
    LONG offset = 0;
    LONG length = 0;
    int special = 0;
    bool found = false;
    // For letter, integer, tab matched on x, 1, 2, tab from s = 0, the offsets are 0, 1 and 3: the
    // integer covers two positions and pushes the tab one further.
    for (LONG i = 0; i < count; ++i) {
        if (expr.IsSpecialChar(i)) {
            const int code = expr.GetSpecialChar(i);
            length = GetRegLitLength(doc, s + offset, code, s + offset + (count - 1));
            if (special == n) {
                found = true;
                break;
            }
            // One position less than the length is added because the step shared with plain
            // characters adds the last one.
            offset += length - 1;
            ++special;
        }
        ++offset;
    }
    if (!found)
        return new CLiteral;
    std::vector<CLiteral::Element> elements;
    elements.reserve(size_t(length));
    for (LONG k = 0; k < length; ++k) {
        const LONG p = s + offset + k;
        if (doc.IsSpecialChar(p))
            elements.push_back({WORD(doc.GetSpecialChar(p)), 1});
        else
            elements.push_back({WORD(doc.GetChar(p)), 0});
    }
    return new CLiteral(std::move(elements));
}

} // namespace textFRG

/*
 * Tests whether a document position has a given style or character format, and joins such tests
 * into one condition. Check on the array hands the same context to each element's CheckDoc and
 * stops at the first that fails, so the order of the elements affects only speed. A font condition
 * compares just the parts that were set; an empty name, a clear flag, size -1 and an unset colour
 * accept anything. The array keeps bare pointers, so the elements must outlive its use.
 */
#include "libs/qvcore/textfind/FormatCheckers.h"

#include "platform/win/WString.h"

namespace textFRG {

IDocText::~IDocText() = default;
ITextExpression::~ITextExpression() = default;
IFormatElement::~IFormatElement() = default;
CStyleFormat::~CStyleFormat() = default;
CFontFormat::~CFontFormat() = default;
VectCheckerArray::~VectCheckerArray() = default;

Style CStyleFormat::SetStyle(Style style)
{
    Style old = m_style;
    m_style = style;
    return old;
}

int CStyleFormat::CheckDoc(const FormatContext& context) const
{
    return context.doc && context.doc->GetStyle(context.position) == m_style ? 1 : 0;
}

CFontFormat::IsFlagFunction CFontFormat::m_stFuncArrIsFlag[4] = {
    &CFontFormat::IsStrikeOut, &CFontFormat::IsUnderline, &CFontFormat::IsBold, &CFontFormat::IsItalic};

void CFontFormat::InitIsFunctions()
{
    m_stFuncArrIsFlag[0] = &CFontFormat::IsStrikeOut;
    m_stFuncArrIsFlag[1] = &CFontFormat::IsUnderline;
    m_stFuncArrIsFlag[2] = &CFontFormat::IsBold;
    m_stFuncArrIsFlag[3] = &CFontFormat::IsItalic;
}

CFontFormat::CFontFormat(const Font& font)
    : m_styleFlags(font.styleFlags), m_size(font.size), m_color(font.color), m_colorSet(font.colorSet)
{
    // The face name may fill all 32 units without a terminator, so at most 31 are read and the
    // copy is closed with a zero before SetFontName searches for one.
    WCHAR name[32];
    int n = 0;
    while (n < 31 && font.faceName[n] != 0) {
        name[n] = font.faceName[n];
        ++n;
    }
    name[n] = 0;
    SetFontName(name);
}

void CFontFormat::SetFontName(LPCWSTR name)
{
    int n = 0;
    if (name != nullptr) {
        while (n < 30 && name[n] != 0) {
            m_faceName[n] = name[n];
            ++n;
        }
    }
    // Clearing the whole tail removes the rest of a longer earlier name and keeps the array
    // terminated. With a null name n stays 0, which IsTextFontSelected reads as no font condition.
    for (int i = n; i < 32; ++i)
        m_faceName[i] = 0;
}

// Changes one bit and leaves the others: flags 3 (bold and italic) with bold switched off become 3
// & ~1 = 2.
void CFontFormat::SetStyleFlag(BYTE flag, int on)
{
    if (on)
        m_styleFlags = BYTE(m_styleFlags | flag);
    else
        m_styleFlags = BYTE(m_styleFlags & ~flag);
}

int CFontFormat::CheckDoc(const FormatContext& context) const
{
    if (!context.doc)
        return 0;
    Font text;
    context.doc->GetFont(text, context.position);
    if (IsTextFontSelected()) {
        // The document filled this buffer, so a terminator is forced before wcscmp reads it.
        text.faceName[31] = 0;
        if (wcscmp(text.faceName, m_faceName) != 0)
            return 0;
    }
    // Wrapping the text's font in the same class lets one member pointer test both sides. Only
    // flags set here are demanded: a bold condition also accepts bold italic text.
    CFontFormat textFormat(text);
    for (IsFlagFunction test : m_stFuncArrIsFlag) {
        if ((this->*test)() && !(textFormat.*test)())
            return 0;
    }
    if (m_size != -1 && text.size != m_size)
        return 0;
    // Text in the automatic colour fails a colour condition even when its stored colour value is
    // equal.
    if (m_colorSet && (!text.colorSet || text.color != m_color))
        return 0;
    return 1;
}

int VectCheckerArray::Check(const FormatContext& context) const
{
    for (IFormatElement* element : m_elements) {
        if (!element->CheckDoc(context))
            return 0;
    }
    return 1;
}

IFormatElement* VectCheckerArray::GetAt(int index) const
{
    return index >= 0 && index < int(m_elements.size()) ? m_elements[size_t(index)] : nullptr;
}

void VectCheckerArray::Add(IFormatElement* element)
{
    if (element)
        m_elements.push_back(element);
}

void VectCheckerArray::InsertAt(int index, IFormatElement* element)
{
    if (element && index >= 0 && index <= int(m_elements.size()))
        m_elements.insert(m_elements.begin() + index, element);
}

void VectCheckerArray::RemoveAt(int index)
{
    if (index >= 0 && index < int(m_elements.size()))
        m_elements.erase(m_elements.begin() + index);
}

IFormatCheckerArray* FormatCheckerArraySimpleFactory::BuildFormatCheckerArray(const int& kind)
{
    return kind == 0 ? new VectCheckerArray : nullptr;
}

} // namespace textFRG

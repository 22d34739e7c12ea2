// Format conditions of a search: a style or a character format that the text after each
// matched element must have. A checker array holds the conditions without owning them.
#pragma once

#include "libs/qvcore/textfind/TextInterfaces.h"

#include <vector>

namespace textFRG {

struct FormatContext {
    const IDocText* doc = nullptr;
    LONG position = 0;
};

class IFormatElement {
public:
    // 1 when the condition holds at the context's position.
    virtual int CheckDoc(const FormatContext& context) const = 0;
    virtual ~IFormatElement();
};

class CStyleFormat : public IFormatElement {
public:
    explicit CStyleFormat(Style style) : m_style(style) {}
    CStyleFormat(const CStyleFormat&) = default;
    CStyleFormat& operator=(const CStyleFormat&) = default;
    ~CStyleFormat() override;
    // Returns the style replaced.
    Style SetStyle(Style style);
    Style GetStyle() const { return m_style; }
    int CheckDoc(const FormatContext& context) const override;

private:
    Style m_style;
};

class CFontFormat : public IFormatElement {
public:
    explicit CFontFormat(const Font& font);
    CFontFormat(const CFontFormat&) = default;
    CFontFormat& operator=(const CFontFormat&) = default;
    ~CFontFormat() override;

    // At most 30 units of the name are kept (a longer name is cut); null empties it.
    void SetFontName(LPCWSTR name);
    void SetBold(int on) { SetStyleFlag(kFontBold, on); }
    void SetItalic(int on) { SetStyleFlag(kFontItalic, on); }
    void SetUnderline(int on) { SetStyleFlag(kFontUnderline, on); }
    void SetStrikeOut(int on) { SetStyleFlag(kFontStrikeOut, on); }
    void SetSize(int isSet, int size) { m_size = isSet ? size : -1; }
    void SetColor(int isSet, COLORREF color)
    {
        m_colorSet = isSet;
        m_color = color;
    }

    int IsTextFontSelected() const { return m_faceName[0] != 0; }
    int IsSizeSet() const { return m_size > 0; }
    int IsColorSet() const { return m_colorSet; }
    COLORREF GetColor() const { return m_color; }
    int GetSize() const { return m_size; }
    LPCWSTR GetFontName() const { return m_faceName; }
    int IsStrikeOut() const { return (m_styleFlags & kFontStrikeOut) != 0; }
    int IsUnderline() const { return (m_styleFlags & kFontUnderline) != 0; }
    int IsBold() const { return (m_styleFlags & kFontBold) != 0; }
    int IsItalic() const { return (m_styleFlags & kFontItalic) != 0; }

    int CheckDoc(const FormatContext& context) const override;

    // The flag tests in the order strike-out, underline, bold, italic.
    using IsFlagFunction = int (CFontFormat::*)() const;
    static IsFlagFunction m_stFuncArrIsFlag[4];
    static void InitIsFunctions();

private:
    void SetStyleFlag(BYTE flag, int on);
    WCHAR m_faceName[32] = {};
    BYTE m_styleFlags = 0;
    int m_size = -1;
    COLORREF m_color = 0;
    int m_colorSet = 0;
};

template <class Element, class Context>
class ICheckerArrayTFRG {
public:
    virtual int IsEmpty() const = 0;
    // 1 when every element holds (also when empty).
    virtual int Check(const Context& context) const = 0;
    // Null outside 0 … count-1.
    virtual Element GetAt(int index) const = 0;
    // A null element is ignored.
    virtual void Add(Element element) = 0;
    // Ignored for a null element or an index outside 0 … count.
    virtual void InsertAt(int index, Element element) = 0;
    // Ignored outside 0 … count-1.
    virtual void RemoveAt(int index) = 0;
    virtual ~ICheckerArrayTFRG() = default;
};

using IFormatCheckerArray = ICheckerArrayTFRG<IFormatElement*, FormatContext>;

// Holds the elements without owning them.
class VectCheckerArray : public IFormatCheckerArray {
public:
    ~VectCheckerArray() override;
    int IsEmpty() const override { return m_elements.empty() ? 1 : 0; }
    int Check(const FormatContext& context) const override;
    IFormatElement* GetAt(int index) const override;
    void Add(IFormatElement* element) override;
    void InsertAt(int index, IFormatElement* element) override;
    void RemoveAt(int index) override;
    int GetCount() const { return int(m_elements.size()); }

private:
    std::vector<IFormatElement*> m_elements;
};

class FormatCheckerArraySimpleFactory {
public:
    // A new empty array for kind 0 (the caller owns it), null for any other kind.
    static IFormatCheckerArray* BuildFormatCheckerArray(const int& kind);
};

} // namespace textFRG

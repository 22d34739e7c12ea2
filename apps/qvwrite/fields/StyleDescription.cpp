#include "apps/qvwrite/fields/StyleDescription.h"

#include "apps/qvwrite/document/StyleTables.h"

namespace {

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

CString Cut(const CString& s, int units) { return s.GetLength() > units ? s.Left(units) : s; }

} // namespace

CString DescribeShortcut(BYTE modifiers, WORD key)
{
    CString out = Load(14880);
    if (key == 0)
        return out + Load(14930);
    if (modifiers & 1)
        out += Load(15104);
    if (modifiers & 4)
        out += Load(15105);
    if (modifiers & 2)
        out += Load(15106);
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        out += char16_t(key);
    } else if (key >= 112 && key <= 123) {
        CString f;
        f.Format(u"F%d", int(key) - 111);
        out += f;
    }
    return out;
}

CString DescribeCharacterStyle(const char16_t* baseName, BOOL withShortcut, const StyleHead& style,
                               const GFontStyle& format)
{
    CString out;
    if (baseName) {
        out += Load(14891);
        out += u" ";
        out += baseName;
        out += u" ";
        out += CString(style.Name());
        out += u" \n";
    }
    CString described;
    format.Describe(described);
    out += described;
    if (withShortcut) {
        out += u"\n";
        out += DescribeShortcut(style.type, WORD(style.code));
    }
    return Cut(out, 255);
}

CString DescribeParagraphStyle(const GParaStyle& para, const GFontStyle& format, const StyleHead& style,
                               BOOL withParagraph)
{
    CString name(style.Name());
    name.TrimLeft();
    name = name.GetLength() > 4 ? name.Mid(4) : CString();
    name.TrimLeft();
    CString out;
    out.Format(u"%s %s\n", Load(14896).GetString(), name.GetString());
    CString described;
    format.Describe(described);
    out += Cut(described, 255);
    out += u"\n";
    if (withParagraph) {
        CString p;
        para.Describe(p);
        out += Cut(p, 255);
        out += u"\n";
    }
    out += DescribeShortcut(style.type, WORD(style.code));
    return Cut(out, 511);
}

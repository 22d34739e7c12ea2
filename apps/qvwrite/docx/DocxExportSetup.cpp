#include "apps/qvwrite/docx/DocxExporter.h"

#include "apps/qvwrite/docx/DocxExporterInternal.h"

#include "libs/pagefx/background/PageBackground.h"

#include "libs/qvcore/doc/LinkTargets.h"

using docx::exporter::kRel;
using docx::exporter::kType;
using docx::exporter::kStyleParagraph;
using docx::exporter::kStyleCharacter;

namespace {

// A style id from a display name: letters and digits only.
std::u16string StyleIdFromName(std::u16string_view name)
{
    std::u16string id;
    for (char16_t c : name)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F)
            id.push_back(c);
    return id;
}

} // namespace

// ---- set-up ----

void DocxExportContext::Prepare()
{
    const int count = int(document->namedStyles.size());
    const NamedStyleEntry& normal = document->NamedStyleAt(0);
    normalFont = document->FontStyleAt(normal.font);
    normalPara = document->ParaStyleAt(normal.para >= 0 ? normal.para : 0);
    // Ids are unique: a name met again takes the first free number after it.
    for (int i = 0; i < count; ++i) {
        std::u16string id = i == 0 ? u"Normal" : StyleIdFromName(document->namedStyles[size_t(i)].Name());
        if (id.empty()) {
            const std::string digits = std::to_string(i);
            id = u"Style" + std::u16string(digits.begin(), digits.end());
        }
        std::u16string unique = id;
        for (int n = 1; std::find(styleIds.begin(), styleIds.end(), unique) != styleIds.end(); ++n) {
            const std::string digits = std::to_string(n);
            unique = id + std::u16string(digits.begin(), digits.end());
        }
        styleIds.push_back(unique);
    }
    auto takeUnique = [&](const std::u16string& id) {
        std::u16string unique = id;
        for (int n = 1; std::find(styleIds.begin(), styleIds.end(), unique) != styleIds.end() ||
                        std::find(linkedIds.begin(), linkedIds.end(), unique) != linkedIds.end();
             ++n) {
            const std::string digits = std::to_string(n);
            unique = id + std::u16string(digits.begin(), digits.end());
        }
        return unique;
    };
    for (int i = 0; i < count; ++i)
        linkedIds.push_back(i > 0 && document->namedStyles[size_t(i)].para >= 0 ? takeUnique(styleIds[size_t(i)] + u"Character")
                                                                                : std::u16string());
    if (CTextBody* text = document->GetMainBody())
        for (int i = 0; i < text->fields.GetCount(); ++i)
            if (text->fields[i]->m_nKind == GField::TOCEntry)
                tocTargets.push_back(static_cast<GFieldTOCEntry*>(text->fields[i])->m_nTarget);
}

void DocxExportContext::WriteStyles()
{
    auto* styles = wml::C_CT_Styles::create(Ct());
    auto* defaults = styles->new_docDefaults();
    docx::WriteRunProps(defaults->new_rPrDefault()->new_rPr(), normalFont, nullptr);
    for (size_t i = 0; i < document->namedStyles.size(); ++i) {
        const NamedStyleEntry& entry = document->namedStyles[i];
        const bool paragraph = entry.para >= 0;
        auto* style = styles->append_style();
        style->set_type(xmlbind::opt_u32(paragraph ? kStyleParagraph : kStyleCharacter));
        style->set_styleId(xmlbind::opt_string(styleIds[i]));
        std::u16string name(entry.Name());
        if (i == 0)
            name = u"Normal";
        else if (name.empty())
            name = styleIds[i];
        style->new_name()->set_val(xmlbind::opt_string(name));
        if (i == 0) {
            style->set_default_(xmlbind::opt_bool(true));
            style->new_qFormat();
            GParaStyle own = normalPara;
            docx::KeepExplicitTabs(own, TabStops::DefaultInterval);
            docx::WriteParaProps(style->new_pPr(), own, nullptr);
            continue;
        }
        if (paragraph) {
            style->new_basedOn()->set_val(xmlbind::opt_string(styleIds[0]));
            style->new_qFormat();
            auto* pPr = wml::C_CT_PPrGeneral::create(Ct());
            GParaStyle own = document->ParaStyleAt(entry.para), base = normalPara;
            docx::KeepExplicitTabs(own, TabStops::DefaultInterval);
            docx::KeepExplicitTabs(base, TabStops::DefaultInterval);
            if (docx::WriteParaProps(pPr, own, &base))
                style->put_pPr(pPr);
        }
        auto* rPr = wml::C_CT_RPr::create(Ct());
        const bool hasRun = docx::WriteRunProps(rPr, document->FontStyleAt(entry.font), &normalFont);
        if (hasRun)
            style->put_rPr(rPr);
        // A paragraph style comes with the character style of its text, linked both ways.
        if (paragraph && !linkedIds[i].empty()) {
            style->new_link()->set_val(xmlbind::opt_string(linkedIds[i]));
            auto* linked = styles->append_style();
            linked->set_type(xmlbind::opt_u32(kStyleCharacter));
            linked->set_styleId(xmlbind::opt_string(linkedIds[i]));
            linked->new_name()->set_val(xmlbind::opt_string(name + u" Character"));
            linked->new_link()->set_val(xmlbind::opt_string(styleIds[i]));
            if (hasRun)
                linked->put_rPr(rPr);
        }
    }
    pkgzip::Part* part = AddPart(u"/word/styles.xml", kType + u"styles+xml", styles, u"styles");
    Relate(main, part, u"styles");
}

void DocxExportContext::WriteSettings()
{
    auto* settings = wml::C_CT_Settings::create(Ct());
    if (document->GetPageBackground().IsColorBackgroundSet())
        settings->new_displayBackgroundShape();
    settings->new_defaultTabStop()->set_val(xmlbind::opt_i32(docx::Mm10ToTwips(TabStops::DefaultInterval)));
    bool evenOdd = false;
    for (const SectionRecord& s : document->sections)
        evenOdd = evenOdd || s.format.w[11] != 0;
    if (evenOdd)
        settings->new_evenAndOddHeaders();
    // The active view's zoom: a named mode with its percentage, else the percentage alone (the
    // binding holds a bare percent as a fraction of 100000). None without a view.
    if (const CWView* view = document->GetActiveView()) {
        auto* zoom = settings->new_zoom();
        constexpr std::pair<int, std::uint32_t> kNamed[] = {{0, 3}, {1, 2}, {3, 4}}; // bestFit, fullPage, textFit
        for (const auto& [mode, val] : kNamed)
            if (view->GetZoomMode() == mode)
                zoom->set_val(xmlbind::opt_u32(val));
        zoom->set_percent(xmlbind::opt_percent(xmlbind::percent_value{view->GetZoomPercent() / 100000.0, false}));
    }
    pkgzip::Part* part = AddPart(u"/word/settings.xml", kType + u"settings+xml", settings, u"settings");
    Relate(main, part, u"settings");
    // The template the file named goes back as it named it.
    if (const std::u16string* templ = document->LinkTargets().AsRead(docx::kTemplateKind, docx::kTemplateKey);
        templ && part)
        if (pkgzip::Relationship* r = part->relationships().add_external(pkgzip::URI(*templ), kRel + u"attachedTemplate"))
            settings->new_attachedTemplate<wml::C_CT_Rel>()->set_id(xmlbind::opt_string(r->id()));
    // The numbering part is written even without lists, empty.
    numbering = wml::C_CT_Numbering::create(Ct());
    part = AddPart(u"/word/numbering.xml", kType + u"numbering+xml", numbering, u"numbering");
    Relate(main, part, u"numbering");
}

void DocxExportContext::WriteApp()
{
    auto* app = odep::C_CT_Properties::create(Ct());
    auto number = [](std::int64_t v) { return xmlbind::st_value::of_int(xmlbind::value_form::i32, v); };
    // The statistics of the whole main text, not of its selection.
    CTextBody* body = document->GetMainBody();
    const INT selStart = body->selStart, selEnd = body->selEnd;
    body->selStart = body->selEnd = 0;
    int characters = 0, eastAsian = 0, spaces = 0, lines = 0, paragraphs = 0, pages = 0, words = 0, separator = 1;
    body->CountWords(characters, eastAsian, spaces, lines, paragraphs, pages, words, separator);
    body->selStart = selStart;
    body->selEnd = selEnd;
    app->new_Pages()->set(number(std::max(1, document->GetPageCount())));
    app->new_Words()->set(number(words));
    app->new_CharactersWithSpaces()->set(number(std::int64_t(characters) + eastAsian + spaces));
    CString product;
    product.LoadString(14000);
    app->new_Application()->set_value(xmlbind::opt_string(std::u16string(product.GetString())));
    app->new_DocSecurity()->set(number(0));
    app->new_Lines()->set(number(lines));
    app->new_Paragraphs()->set(number(paragraphs));
    app->new_AppVersion()->set_value(xmlbind::opt_string(u"5.0"));
    pkgzip::Part* part = package->create_part(u"/docProps/app.xml",
                                              u"application/vnd.openxmlformats-officedocument.extended-properties+xml");
    if (!part) {
        error = "cannot create part";
        return;
    }
    pending.push_back({part, app, u"Properties"});
    package->relationships().add(part, kRel + u"extended-properties");
}

// ---- lists ----

namespace {

// Level n of the list format as the numbering part gives it.
void WriteListLevel(wml::C_CT_Lvl* lvl, const GListFormat& format, int n)
{
    const GListLevel& level = format.Level(n);
    lvl->set_ilvl(xmlbind::opt_i64(n - 1));
    lvl->new_start()->set_val(xmlbind::opt_i64(level.m_nStart));
    // Literal positions: decimal 1, upperRoman 2, lowerRoman 3, upperLetter 4, lowerLetter 5,
    // ordinal 6, cardinalText 7, ordinalText 8, bullet 24, none 48; the East Asian counting
    // kinds 9 to 24 by their own literals (15 has none of its own: ideographZodiac).
    static constexpr std::uint32_t kEastAsian[] = {40, 39, 32, 31, 38, 35, 32, 33, 12, 17, 21, 13, 22, 14, 25, 26};
    std::uint32_t numFmt = 1;
    if (level.m_nKind == 0)
        numFmt = 48;
    else if (level.m_nKind >= 9 && level.m_nKind <= 24)
        numFmt = kEastAsian[level.m_nKind - 9];
    switch (level.m_nKind) {
    case 2: case 97: numFmt = 5; break;
    case 3: case 65: numFmt = 4; break;
    case 4: case 105: numFmt = 3; break;
    case 5: case 73: numFmt = 2; break;
    case 6: case 83: numFmt = 6; break;
    case 7: case 70: numFmt = 8; break; // ordinal words: "First"
    case 8: case 79: numFmt = 7; break; // cardinal words: "One"
    case GListLevel::BulletKind: numFmt = 24; break;
    default: break;
    }
    lvl->new_numFmt()->set_val(xmlbind::opt_u32(numFmt));
    std::u16string text;
    if (numFmt == 24) {
        text = std::u16string(level.m_szPrefix) + (level.m_chBullet ? level.m_chBullet : char16_t(0x2022)) +
               level.m_szSuffix;
    } else {
        // As the label shows it: a level that shows the levels above it follows their texts,
        // each with its own prefix and suffix (1.2.3. for the plain levels).
        for (int k = n; k >= 1; --k) {
            const GListLevel& above = format.Level(k);
            text = std::u16string(above.m_szPrefix) + u"%" + char16_t(u'0' + k) + above.m_szSuffix + text;
            if (!above.m_bShowPrevious)
                break;
        }
    }
    lvl->new_lvlText()->set_val(xmlbind::opt_string(text));
    lvl->new_lvlJc()->set_val(xmlbind::opt_u32(1));
    // The level's indents, where it gives them (a level's default indents reach the
    // paragraphs' own formats when the list is applied): the text at the left indent, the
    // label hanging to the first.
    if (level.m_para.m_nLeftIndent.defined || level.m_para.m_nFirstIndent.defined) {
        const SHORT left = std::max<SHORT>(0, level.m_para.m_nLeftIndent.value);
        const SHORT first = std::clamp<SHORT>(level.m_para.m_nFirstIndent.value, 0, left);
        // The twips the file gave while they still stand for the lengths (a hanging 360 came
        // back 357).
        auto twips = [](const ParaValue& given, SHORT used) {
            return given.value == used ? docx::LengthTwips(given) : docx::Mm10ToTwips(used);
        };
        const std::int32_t leftTwips = twips(level.m_para.m_nLeftIndent, left);
        auto* ind = lvl->new_pPr()->new_ind();
        ind->set_left(xmlbind::opt_i32(leftTwips));
        ind->set_hanging(xmlbind::opt_i32(std::max(0, leftTwips - twips(level.m_para.m_nFirstIndent, first))));
    }
    // The label's own format: its face, a size or toggles the level gives (what it leaves unset
    // comes from the paragraph mark). A label that lost its size stood in the mark's, and its
    // lines with it. The colour stays the mark's: a level without one holds black.
    GFontStyle label = level.m_font;
    label.SetColor(GFontStyle::AutoColour);
    docx::WriteRunProps(lvl->new_rPr(), label, nullptr);
}

} // namespace

GListFormat DocxExportContext::ListFormatOf(int style) const
{
    const bool known = style >= 0 && size_t(style) < document->listStyles.size();
    return known ? document->listStyles[size_t(style)].value : GListFormat(char16_t(0x2022));
}

void DocxExportContext::WriteLevelOverrides(wml::C_CT_Num* num, int style, int restartLevel, INT start)
{
    const GListFormat format = ListFormatOf(style);
    for (int n = 1; n <= GListFormat::Levels; ++n) {
        auto* over = num->append_lvlOverride();
        over->set_ilvl(xmlbind::opt_i64(n - 1));
        if (n == restartLevel)
            over->new_startOverride()->set_val(xmlbind::opt_i64(std::max<INT>(0, start)));
        WriteListLevel(over->new_lvl(), format, n);
    }
}

std::int64_t DocxExportContext::RestartList(int style, int level, INT start)
{
    ListId(style);
    const std::int64_t id = ++numIds;
    lists[style] = id;
    auto* num = numbering->append_num();
    num->set_numId(xmlbind::opt_i64(id));
    num->new_abstractNumId()->set_val(xmlbind::opt_i64(abstracts[style]));
    const int restartLevel = std::clamp(level, 1, GList::Levels);
    // A list that counts with another's stands on that list's definition with its own levels.
    if (document->ListCounterOf(style) != style) {
        WriteLevelOverrides(num, style, restartLevel, start);
        return id;
    }
    auto* over = num->append_lvlOverride();
    over->set_ilvl(xmlbind::opt_i64(restartLevel - 1));
    over->new_startOverride()->set_val(xmlbind::opt_i64(std::max<INT>(0, start)));
    return id;
}

std::int64_t DocxExportContext::ListId(int style)
{
    if (auto it = lists.find(style); it != lists.end())
        return it->second;
    // A list whose labels count on with another list's is an instance of that list's definition
    // giving its own levels and no new start, which a reader counts with the definition's other
    // instances: a definition of its own counted it apart (a list of another look between two
    // parts of one list made the second part start again).
    if (const int counter = document->ListCounterOf(style); counter != style) {
        ListId(counter);
        const std::int64_t id = ++numIds;
        lists[style] = id;
        abstracts[style] = abstracts[counter];
        auto* num = numbering->append_num();
        num->set_numId(xmlbind::opt_i64(id));
        num->new_abstractNumId()->set_val(xmlbind::opt_i64(abstracts[counter]));
        WriteLevelOverrides(num, style, 0, 0);
        return id;
    }
    const std::int64_t id = ++numIds;
    lists[style] = id;
    const std::int64_t abstractId = std::int64_t(abstracts.size());
    abstracts[style] = abstractId;
    auto* definition = numbering->append_abstractNum();
    definition->set_abstractNumId(xmlbind::opt_i64(abstractId));
    definition->new_multiLevelType()->set_val(xmlbind::opt_u32(3)); // hybridMultilevel
    const GListFormat format = ListFormatOf(style);
    for (int n = 1; n <= GListFormat::Levels; ++n)
        WriteListLevel(definition->append_lvl(), format, n);
    auto* num = numbering->append_num();
    num->set_numId(xmlbind::opt_i64(id));
    num->new_abstractNumId()->set_val(xmlbind::opt_i64(abstractId));
    return id;
}

/*
 * Keeps the process-wide options object with its defaults and carries option changes into open
 * word-processor documents. Get returns one shared instance, which the pages and loaders fill in
 * place. Assigning line-break rules marks them changed when a value differs; ApplyToOpenDocuments
 * reads that mark to decide on a new layout and clears it when done, so it has to run after the
 * options are stored.
 */
#include "apps/qvwrite/dialogs/Options.h"

#include "apps/qvwrite/document/WDocument.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"
#include "support/qvspell/GrammarOptions.h"


LineBreakRules::LineBreakRules()
    // Closing marks and small kana may not begin a line; opening marks may not end one.
    : m_noLineStart(u"!%),.:;?]}\u00A2\u00B0\u2019\u201D\u2030\u2032\u2033\u2103\u3001\u3002\u3005\u3009\u300B"
                    u"\u300D\u300F\u3011\u3015\u309B\u309C\u309D\u309E\u30FB\u30FD\u30FE\uFF01\uFF05\uFF09"
                    u"\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D"),
      m_noLineEnd(u"$([{\u00A3\u00A5\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\uFF04\uFF08\uFF3B\uFF5B\uFFE1\uFFE5")
{
}

LineBreakRules& LineBreakRules::operator=(const LineBreakRules& other)
{
    if (this == &other)
        return *this;
    if (m_nSetting == other.m_nSetting && m_bNoLineStart == other.m_bNoLineStart && m_bNoLineEnd == other.m_bNoLineEnd &&
        m_noLineStart == other.m_noLineStart && m_noLineEnd == other.m_noLineEnd)
        return *this;
    m_nSetting = other.m_nSetting;
    m_bNoLineStart = other.m_bNoLineStart;
    m_bNoLineEnd = other.m_bNoLineEnd;
    m_noLineStart = other.m_noLineStart;
    m_noLineEnd = other.m_noLineEnd;
    // The mark itself is neither compared nor copied from the source. An assignment of equal
    // values returns earlier and leaves a mark that is still waiting for ApplyToOpenDocuments.
    m_bChanged = 1;
    return *this;
}

CWOptions::CWOptions() : m_pGrammarOptions(SGrammarOptions::Global())
{
    m_colours = {0xFFFFFF, 0xAE9990, 0, 0, 0xFFFF00, 0xE0E0E0, 0, 0, 0xC0C0C0, 0xFF0000};
}

CWOptions::~CWOptions() = default;

namespace {
CWOptions& Instance()
{
    // Built at the first call rather than at program start, so the grammar record the constructor
    // asks for is not requested before then.
    static CWOptions options;
    return options;
}
} // namespace

CWOptions& CWOptions::Get() { return Instance(); }

void CWOptions::ApplyToOpenDocuments()
{
    CWOptions& o = Get();
    // Hidden index entries change their width only when the switch itself changed.
    static BOOL lastHiddenEntries = o.m_bShowHiddenIndexEntries;
    const bool relayout = o.m_lineBreak.m_bChanged || lastHiddenEntries != o.m_bShowHiddenIndexEntries;
    lastHiddenEntries = o.m_bShowHiddenIndexEntries;
    o.m_nAsianLatinSpacing = o.m_lineBreak.m_nSetting;
    CString styleName;
    styleName.LoadString(14783);
    CWinApp* app = AfxGetApp();
    for (POSITION tp = app ? app->GetFirstDocTemplatePosition() : nullptr; tp != nullptr;) {
        CDocTemplate* tmpl = app->GetNextDocTemplate(tp);
        for (POSITION dp = tmpl->GetFirstDocPosition(); dp != nullptr;) {
            auto* doc = DYNAMIC_DOWNCAST(CWDocument, tmpl->GetNextDoc(dp));
            if (doc == nullptr)
                continue;
            // The style name comes from the string table and is compared without case. Each
            // document that has the style overwrites the default colour, so the last one visited
            // decides it.
            if (!styleName.IsEmpty()) {
                for (const NamedStyleEntry& e : doc->namedStyles)
                    if (lstrcmpiW(e.name, styleName.GetString()) == 0) {
                        o.m_defaultFontColor = doc->FontStyleAt(e.font).m_crColor;
                        break;
                    }
            }
            if (relayout) {
                // Lays out without touching the modified flag.
                const BOOL modified = doc->IsModified();
                doc->LayoutAllBodies();
                doc->SetModifiedFlag(modified);
            }
            doc->UpdateAllViews(nullptr);
        }
    }
    // Cleared only after the loops, since the decision to lay out holds for all the documents
    // visited.
    o.m_lineBreak.m_bChanged = 0;
}

void CWOptions::ResetForTesting() { Instance() = CWOptions(); }


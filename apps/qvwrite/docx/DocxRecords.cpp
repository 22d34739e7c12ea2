#include "apps/qvwrite/docx/DocxRecords.h"

namespace {

template <class T>
void Take(std::optional<T>& target, const std::optional<T>& source)
{
    if (source)
        target = source;
}

// Within a style chain an on/off element without val flips what the base said; val true sets
// it, val false clears it.
void Toggle(std::optional<DocxOnOff>& target, const std::optional<DocxOnOff>& source, bool toggle)
{
    if (!source)
        return;
    if (!toggle) {
        target = source;
        return;
    }
    if (!source->val)
        target = target && target->On() ? std::nullopt : std::optional<DocxOnOff>(DocxOnOff{});
    else if (*source->val)
        target = DocxOnOff{};
    else
        target.reset();
}

} // namespace

void MergeRunProps(DocxRunProps& target, const DocxRunProps& source, bool toggle)
{
    Take(target.rStyle, source.rStyle);
    Take(target.sz, source.sz);
    Take(target.szCs, source.szCs);
    Take(target.cs, source.cs);
    if (source.fonts) {
        DocxFontRefs& f = target.fonts ? *target.fonts : target.fonts.emplace();
        const DocxFontRefs& s = *source.fonts;
        Take(f.hint, s.hint);
        Take(f.ascii, s.ascii);
        Take(f.hAnsi, s.hAnsi);
        Take(f.eastAsia, s.eastAsia);
        Take(f.cs, s.cs);
        // A name given here overrides a theme font inherited from below.
        if (f.ascii && !f.ascii->empty())
            f.asciiTheme.reset();
        if (f.hAnsi && !f.hAnsi->empty())
            f.hAnsiTheme.reset();
        if (f.eastAsia && !f.eastAsia->empty())
            f.eastAsiaTheme.reset();
        if (f.cs && !f.cs->empty())
            f.csTheme.reset();
        Take(f.asciiTheme, s.asciiTheme);
        Take(f.hAnsiTheme, s.hAnsiTheme);
        Take(f.eastAsiaTheme, s.eastAsiaTheme);
        Take(f.csTheme, s.csTheme);
    }
    Take(target.underline, source.underline);
    for (auto member : {&DocxRunProps::b, &DocxRunProps::i, &DocxRunProps::bCs, &DocxRunProps::iCs,
                        &DocxRunProps::strike, &DocxRunProps::outline, &DocxRunProps::shadow, &DocxRunProps::emboss,
                        &DocxRunProps::imprint, &DocxRunProps::caps, &DocxRunProps::smallCaps})
        Toggle(target.*member, source.*member, toggle);
    Take(target.dstrike, source.dstrike);
    Take(target.color, source.color);
    Take(target.highlight, source.highlight);
    Take(target.spacing, source.spacing);
    Take(target.w, source.w);
    Take(target.kern, source.kern);
    Take(target.position, source.position);
    Take(target.vertAlign, source.vertAlign);
    Take(target.vanish, source.vanish);
    Take(target.rtl, source.rtl);
}

void MergeParaProps(DocxParaProps& target, const DocxParaProps& source)
{
    Take(target.pStyle, source.pStyle);
    if (source.ind) {
        DocxIndent& t = target.ind ? *target.ind : target.ind.emplace();
        const DocxIndent& s = *source.ind;
        Take(t.start, s.start);
        Take(t.end, s.end);
        Take(t.startChars, s.startChars);
        Take(t.endChars, s.endChars);
        Take(t.hangingChars, s.hangingChars);
        Take(t.firstLineChars, s.firstLineChars);
        if (s.hanging) {
            t.hanging = s.hanging;
            t.firstLine.reset();
        } else if (s.firstLine) {
            t.firstLine = s.firstLine;
            t.hanging.reset();
        }
    }
    if (source.spacing) {
        DocxSpacing& t = target.spacing ? *target.spacing : target.spacing.emplace();
        const DocxSpacing& s = *source.spacing;
        Take(t.before, s.before);
        Take(t.after, s.after);
        Take(t.line, s.line);
        Take(t.beforeLines, s.beforeLines);
        Take(t.afterLines, s.afterLines);
        Take(t.beforeAutospacing, s.beforeAutospacing);
        Take(t.afterAutospacing, s.afterAutospacing);
        Take(t.lineRule, s.lineRule);
    }
    Take(target.jc, source.jc);
    if (source.tabs) {
        // Stops add up along the chain; a "clear" stop removes the inherited one at its place.
        std::vector<DocxTabStop>& t = target.tabs ? *target.tabs : target.tabs.emplace();
        for (const DocxTabStop& stop : *source.tabs) {
            std::erase_if(t, [&](const DocxTabStop& o) { return o.pos == stop.pos; });
            if (stop.kind != 0)
                t.push_back(stop);
        }
    }
    Take(target.mirrorIndents, source.mirrorIndents);
    Take(target.snapToGrid, source.snapToGrid);
    Take(target.bidi, source.bidi);
    Take(target.keepNext, source.keepNext);
    Take(target.keepLines, source.keepLines);
    Take(target.pageBreakBefore, source.pageBreakBefore);
    Take(target.contextualSpacing, source.contextualSpacing);
    Take(target.widowControl, source.widowControl);
    Take(target.numPr, source.numPr);
    if (source.pBdr) {
        DocxParaBorders& t = target.pBdr ? *target.pBdr : target.pBdr.emplace();
        Take(t.top, source.pBdr->top);
        Take(t.left, source.pBdr->left);
        Take(t.bottom, source.pBdr->bottom);
        Take(t.right, source.pBdr->right);
        Take(t.between, source.pBdr->between);
        Take(t.bar, source.pBdr->bar);
    }
    Take(target.shd, source.shd);
    Take(target.cnfStyle, source.cnfStyle);
    if (source.framePr) {
        DocxFrameProps& t = target.framePr ? *target.framePr : target.framePr.emplace();
        const DocxFrameProps& f = *source.framePr;
        Take(t.dropCap, f.dropCap);
        Take(t.lines, f.lines);
        Take(t.w, f.w);
        Take(t.h, f.h);
        Take(t.vSpace, f.vSpace);
        Take(t.hSpace, f.hSpace);
        Take(t.wrap, f.wrap);
        Take(t.hAnchor, f.hAnchor);
        Take(t.vAnchor, f.vAnchor);
        // A place of its own (an offset) puts aside an alignment the frame would take over: an
        // alignment holds over an offset given beside it.
        if (f.x && !f.xAlign)
            t.xAlign.reset();
        if (f.y && !f.yAlign)
            t.yAlign.reset();
        Take(t.x, f.x);
        Take(t.xAlign, f.xAlign);
        Take(t.y, f.y);
        Take(t.yAlign, f.yAlign);
        Take(t.hRule, f.hRule);
        Take(t.anchorLock, f.anchorLock);
    }
}

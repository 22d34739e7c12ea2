#include "apps/qvwrite/docx/WildcardMatch.h"

namespace {

// Both steps advance the shared pattern and text positions.
bool MatchWildcardStar(const char16_t*& p, const char16_t*& t);

// p stands on "[": tests the text character against the set and steps past it.
bool MatchWildcardSet(const char16_t*& p, const char16_t*& t)
{
    ++p;
    const bool negated = *p == u'!';
    if (negated)
        ++p;
    bool found = false;
    bool first = true;
    // A "]" right after "[" or "[!" is a member; an unclosed set ends with the pattern.
    while (*p && (first || *p != u']')) {
        first = false;
        const char16_t c = *p++;
        if (*p == u'-' && p[1] && p[1] != u']' && c < p[1]) {
            found = found || (*t >= c && *t <= p[1]);
            p += 2;
        } else {
            found = found || *t == c;
        }
    }
    if (*p == u']')
        ++p;
    const bool success = found != negated;
    if (success)
        ++t;
    return success;
}

bool MatchFrom(const char16_t*& p, const char16_t*& t)
{
    bool ok = true;
    while (ok && *t && *p) {
        switch (*p) {
        case u'*':
            ok = MatchWildcardStar(p, t);
            break;
        case u'?':
            ++p;
            ++t;
            break;
        case u'[':
            ok = MatchWildcardSet(p, t);
            break;
        default:
            ok = *p == *t;
            if (ok) {
                ++p;
                ++t;
            }
            break;
        }
    }
    // Stars left at the end match the empty rest.
    while (ok && *p == u'*')
        ++p;
    return ok && !*t && !*p;
}

bool MatchWildcardStar(const char16_t*& p, const char16_t*& t)
{
    ++p;
    while (*t && (*p == u'?' || *p == u'*')) {
        if (*p == u'?')
            ++t;
        ++p;
    }
    auto restIsStars = [&] {
        while (*p == u'*')
            ++p;
        return !*p;
    };
    if (!*t)
        return restIsStars();
    while (*t) {
        const char16_t* sp = p;
        const char16_t* st = t;
        if (MatchFrom(sp, st)) {
            p = sp;
            t = st;
            return true;
        }
        ++t;
        // An ordinary character next in the pattern can only match where the text holds it.
        if (*p != u'[')
            while (*t && *t != *p)
                ++t;
    }
    return restIsStars();
}

} // namespace

INT MatchWildcard(const char16_t* pattern, const char16_t* text)
{
    const char16_t* p = pattern ? pattern : u"";
    const char16_t* t = text ? text : u"";
    return MatchFrom(p, t) ? 1 : 0;
}

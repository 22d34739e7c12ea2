/*
 * Formats printf-style text into a growing string, then fits that string to the caller's buffer.
 * Formatter does the first half for both character widths: Run copies plain text and hands each
 * conversion to One, which fills a Spec, takes the matching argument and appends the result by way
 * of Integer and Pad, Text or Float. Arguments are taken strictly in format order, so each
 * conversion has to consume the type the caller passed. The public functions do the second half
 * and differ mainly in how they cut, terminate and report text that is too long.
 */
#include "platform/win/WFormat.h"

#include "platform/win/CodePage.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

// Narrow text converts through the ANSI code page, as the Windows functions do.
std::u16string AnsiToWide(const char* text, size_t n)
{
    // A byte of the ANSI code page gives at most one unit, so n units are enough. A failed
    // conversion gives an empty string.
    std::u16string out(n, u'\0');
    int got = n ? MultiByteToWideChar(CP_ACP, 0, text, int(n), out.data(), int(n)) : 0;
    out.resize(got > 0 ? size_t(got) : 0);
    return out;
}

std::string WideToAnsi(const char16_t* text, size_t n)
{
    if (!n)
        return {};
    // The first call only measures; the second fills a string of just that size.
    int need = WideCharToMultiByte(CP_ACP, 0, text, int(n), nullptr, 0, nullptr, nullptr);
    std::string out(need > 0 ? size_t(need) : 0, '\0');
    int got = need > 0 ? WideCharToMultiByte(CP_ACP, 0, text, int(n), out.data(), need, nullptr, nullptr) : 0;
    out.resize(got > 0 ? size_t(got) : 0);
    return out;
}

size_t Length(const char16_t* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

size_t Length(const char* s) { return std::strlen(s); }

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    // -1 means none was given; 0 is a real precision, as in %.0f.
    int precision = -1;
    // For integers Long reads the same 32-bit argument as Default; it makes a difference only for
    // text, where it selects wide.
    enum Size { Default, Char, Short, Long, LongLong, Ptr, LongDouble, Wide } size = Default;
    bool narrowText = false; // the h prefix on s/c
};

// T is the unit of both the format and the output, char or char16_t. An object serves a single
// call of Run, which moves the output away.
template <typename T>
class Formatter {
public:
    // Works on a copy of the list, so the caller's args stays where it was and the caller still
    // has to end it.
    explicit Formatter(va_list args) { va_copy(args_, args); }
    ~Formatter() { va_end(args_); }
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    std::basic_string<T> Run(const T* fmt)
    {
        if (!fmt)
            return {};
        for (const T* p = fmt; *p;) {
            if (*p != T('%')) {
                out_.push_back(*p++);
                continue;
            }
            ++p;
            if (*p == T('%')) {
                out_.push_back(T('%'));
                ++p;
                continue;
            }
            // One never steps past the terminator, so a format that ends in a lone % ends this
            // loop properly.
            p = One(p);
        }
        return std::move(out_);
    }

private:
    // Formats one conversion starting after '%'; returns the position after it.
    const T* One(const T* p)
    {
        Spec s;
        // Flags may come in any order and may repeat. A 0 is a flag only here, ahead of the width:
        // %010d is the zero flag and width 10.
        for (;; ++p) {
            if (*p == T('-'))
                s.left = true;
            else if (*p == T('+'))
                s.plus = true;
            else if (*p == T(' '))
                s.space = true;
            else if (*p == T('#'))
                s.alt = true;
            else if (*p == T('0'))
                s.zero = true;
            else
                break;
        }
        if (*p == T('*')) {
            // A negative width from the list means left-justified: -8 becomes width 8 with left
            // set. INT32_MIN has no positive counterpart and becomes 0.
            s.width = va_arg(args_, int);
            if (s.width < 0) {
                s.left = true;
                s.width = s.width == INT32_MIN ? 0 : -s.width;
            }
            ++p;
        } else {
            s.width = Number(p);
        }
        if (*p == T('.')) {
            ++p;
            if (*p == T('*')) {
                // Any negative precision from the list counts as none given.
                s.precision = va_arg(args_, int);
                if (s.precision < 0)
                    s.precision = -1;
                ++p;
            } else {
                // A dot without digits gives 0, so %.s prints no text at all.
                s.precision = Number(p);
            }
        }
        // size prefixes
        if (*p == T('h')) {
            ++p;
            if (*p == T('h')) {
                s.size = Spec::Char;
                ++p;
            } else {
                s.size = Spec::Short;
            }
            s.narrowText = true;
        } else if (*p == T('l')) {
            ++p;
            if (*p == T('l')) {
                s.size = Spec::LongLong;
                ++p;
            } else {
                s.size = Spec::Long;
            }
        } else if (*p == T('w')) {
            s.size = Spec::Wide;
            ++p;
        } else if (*p == T('L')) {
            s.size = Spec::LongDouble;
            ++p;
        } else if (*p == T('I')) {
            // p[2] is read only after p[1] has matched, so looking ahead can't pass the
            // terminator.
            if (p[1] == T('6') && p[2] == T('4')) {
                s.size = Spec::LongLong;
                p += 3;
            } else if (p[1] == T('3') && p[2] == T('2')) {
                s.size = Spec::Long;
                p += 3;
            } else {
                s.size = Spec::Ptr;
                ++p;
            }
        } else if (*p == T('z') || *p == T('t') || *p == T('j')) {
            s.size = *p == T('j') ? Spec::LongLong : Spec::Ptr;
            ++p;
        }
        T c = *p;
        // The format ended inside a conversion: nothing is printed, and p stays on the terminator
        // for Run to see.
        if (!c)
            return p;
        ++p;
        switch (c) {
        case T('d'):
        case T('i'):
            Signed(s, SignedArg(s));
            break;
        case T('u'):
            Unsigned(s, UnsignedArg(s), 10, false);
            break;
        case T('o'):
            Unsigned(s, UnsignedArg(s), 8, false);
            break;
        case T('x'):
            Unsigned(s, UnsignedArg(s), 16, false);
            break;
        case T('X'):
            Unsigned(s, UnsignedArg(s), 16, true);
            break;
        case T('p'): {
            // A fresh Spec drops the width, precision and flags of the format, left excepted. With
            // 8-byte pointers 0x1234 prints as 0000000000001234.
            Spec ps;
            ps.width = int(sizeof(void*) * 2);
            ps.zero = true;
            ps.left = s.left;
            Unsigned(ps, uintptr_t(va_arg(args_, void*)), 16, true);
            break;
        }
        case T('c'):
        case T('C'):
            Char(s, c == T('C'));
            break;
        case T('s'):
        case T('S'):
            String(s, c == T('S'));
            break;
        case T('e'):
        case T('E'):
        case T('f'):
        case T('F'):
        case T('g'):
        case T('G'):
        case T('a'):
        case T('A'):
            Float(s, char(c));
            break;
        // The argument is still taken, or the conversions after it would read the wrong ones.
        case T('n'):
            (void)va_arg(args_, void*); // never written to
            break;
        default:
            // An unknown letter prints itself and takes no argument.
            out_.push_back(c);
            break;
        }
        return p;
    }

    // Moves p past the digits it reads. From 100000 on, further digits are skipped without being
    // added, so the result stays below 1000000 and can't overflow.
    static int Number(const T*& p)
    {
        int n = 0;
        while (*p >= T('0') && *p <= T('9')) {
            if (n < 100000)
                n = n * 10 + int(*p - T('0'));
            ++p;
        }
        return n;
    }

    // char and short arrive promoted to int, so they are read as int and then narrowed: %hd with
    // 65535 prints -1.
    long long SignedArg(const Spec& s)
    {
        switch (s.size) {
        case Spec::Char:
            return (signed char)va_arg(args_, int);
        case Spec::Short:
            return (short)va_arg(args_, int);
        case Spec::LongLong:
            return va_arg(args_, long long);
        case Spec::Ptr:
            return va_arg(args_, intptr_t);
        default:
            return va_arg(args_, int);
        }
    }

    // Narrowed after reading, as in SignedArg: %hhu with 300 prints 44.
    unsigned long long UnsignedArg(const Spec& s)
    {
        switch (s.size) {
        case Spec::Char:
            return (unsigned char)va_arg(args_, unsigned);
        case Spec::Short:
            return (unsigned short)va_arg(args_, unsigned);
        case Spec::LongLong:
            return va_arg(args_, unsigned long long);
        case Spec::Ptr:
            return va_arg(args_, uintptr_t);
        default:
            return va_arg(args_, unsigned);
        }
    }

    void Signed(const Spec& s, long long v)
    {
        // Negating in unsigned arithmetic also covers the smallest long long, whose magnitude has
        // no signed form.
        unsigned long long mag = v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v;
        std::string_view prefix; // a view: GCC 12 misreads short strings assigned from literals
        if (v < 0)
            prefix = "-";
        else if (s.plus)
            prefix = "+";
        else if (s.space)
            prefix = " ";
        Integer(s, mag, 10, false, prefix);
    }

    void Unsigned(const Spec& s, unsigned long long v, int base, bool upper)
    {
        std::string_view prefix;
        // Zero gets no prefix: %#x of 0 prints 0.
        if (s.alt && v != 0) {
            if (base == 16)
                prefix = upper ? "0X" : "0x";
            else if (base == 8)
                prefix = "0";
        }
        Integer(s, v, base, upper, prefix);
    }

    // Digits are made lowest first in buf and copied out in reverse. The buffer is ample, as 64
    // bits take at most 22 digits in base 8, the smallest base used.
    void Integer(const Spec& s, unsigned long long v, int base, bool upper, std::string_view prefix)
    {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char buf[72];
        int n = 0;
        while (v) {
            buf[n++] = digits[v % unsigned(base)];
            v /= unsigned(base);
        }
        std::string body;
        // The loop above makes no digits for zero, so the default minimum of 1 supplies its 0;
        // with precision 0 a zero prints no digits.
        int minDigits = s.precision < 0 ? 1 : s.precision;
        for (int i = n; i < minDigits; ++i)
            body.push_back('0');
        for (int i = n - 1; i >= 0; --i)
            body.push_back(buf[i]);
        // The octal prefix is left out when the precision has already put a 0 in front: %#.4o of 8
        // prints 0010, not 00010.
        if (prefix == "0" && !body.empty() && body[0] == '0')
            Pad(s, body, "");
        else
            Pad(s, body, prefix, s.precision < 0);
    }

    // Puts prefix + body into the output, padded to the width.
    void Pad(const Spec& s, std::string_view body, std::string_view prefix, bool zeroAllowed = true)
    {
        size_t len = body.size() + prefix.size();
        // One leaves no negative width, so the cast keeps its value; a text longer than the width
        // is never cut.
        size_t pad = size_t(s.width) > len ? size_t(s.width) - len : 0;
        if (s.left) {
            Ascii(prefix);
            Ascii(body);
            out_.append(pad, T(' '));
        } else if (s.zero && zeroAllowed) {
            // Zeros go between the prefix and the digits: %08d of -42 prints -0000042.
            Ascii(prefix);
            out_.append(pad, T('0'));
            Ascii(body);
        } else {
            out_.append(pad, T(' '));
            Ascii(prefix);
            Ascii(body);
        }
    }

    void Ascii(std::string_view a)
    {
        // Through unsigned char, so that a byte of 0x80 or more is not sign-extended into a wide
        // unit.
        for (char ch : a)
            out_.push_back(T((unsigned char)ch));
    }

    // "Other" is the width not native to T: narrow in a wide format and the other way round.
    bool TakesOther(const Spec& s, bool capital) const
    {
        // The size prefix outranks the capital: in a wide format %hs and %hS both take narrow
        // text, %ls and %lS both wide.
        if (s.size == Spec::Short || s.size == Spec::Char)
            return std::is_same_v<T, char16_t>;
        if (s.size == Spec::Long || s.size == Spec::Wide)
            return std::is_same_v<T, char>;
        return capital;
    }

    void Char(const Spec& s, bool capital)
    {
        // Characters arrive promoted to int, so a whole unsigned is taken and then cut to one
        // unit.
        unsigned v = va_arg(args_, unsigned);
        std::basic_string<T> text;
        if (!TakesOther(s, capital)) {
            text.push_back(T(v));
        } else if constexpr (std::is_same_v<T, char16_t>) {
            char c = char(v & 0xFF);
            text = AnsiToWide(&c, 1);
        } else {
            char16_t w = char16_t(v & 0xFFFF);
            text = WideToAnsi(&w, 1);
        }
        Text(s, text, false);
    }

    void String(const Spec& s, bool capital)
    {
        std::basic_string<T> text;
        // Works as an exclusive or. With T = char16_t, %s gives false != false, so wide; %S gives
        // false != true, so narrow.
        bool narrow = std::is_same_v<T, char> != TakesOther(s, capital);
        if (narrow) {
            const char* a = va_arg(args_, const char*);
            if (!a)
                a = "(null)";
            size_t n = Length(a);
            // The precision counts units of the source, before conversion, while the width in Text
            // counts units of the output.
            if (s.precision >= 0 && size_t(s.precision) < n)
                n = size_t(s.precision);
            if constexpr (std::is_same_v<T, char>)
                text.assign(a, n);
            else
                text = AnsiToWide(a, n);
        } else {
            const char16_t* w = va_arg(args_, const char16_t*);
            if (!w)
                w = u"(null)";
            size_t n = Length(w);
            if (s.precision >= 0 && size_t(s.precision) < n)
                n = size_t(s.precision);
            if constexpr (std::is_same_v<T, char16_t>)
                text.assign(w, n);
            else
                text = WideToAnsi(w, n);
        }
        Text(s, text, false);
    }

    // The zero flag pads text as well: %05s of ab prints 000ab. Left-justified text is filled with
    // spaces.
    void Text(const Spec& s, const std::basic_string<T>& text, bool)
    {
        size_t pad = size_t(s.width) > text.size() ? size_t(s.width) - text.size() : 0;
        if (!s.left)
            out_.append(pad, s.zero ? T('0') : T(' '));
        out_ += text;
        if (s.left)
            out_.append(pad, T(' '));
    }

    // Rebuilds the conversion as a narrow format and leaves digits, sign and padding to snprintf,
    // so Pad is not involved. %-8.2f becomes %-*.*f with 8 and 2 passed as arguments.
    void Float(const Spec& s, char conv)
    {
        // The type taken must match the one passed, so L takes a long double first and narrows it
        // afterwards.
        double v = s.size == Spec::LongDouble ? double(va_arg(args_, long double)) : va_arg(args_, double);
        // Each flag is added at most once, so the longest format is ten characters and a null.
        char f[32];
        int n = 0;
        f[n++] = '%';
        if (s.left)
            f[n++] = '-';
        if (s.plus)
            f[n++] = '+';
        if (s.space)
            f[n++] = ' ';
        if (s.alt)
            f[n++] = '#';
        if (s.zero)
            f[n++] = '0';
        f[n++] = '*';
        f[n++] = '.';
        f[n++] = '*';
        f[n++] = conv;
        f[n] = 0;
        // snprintf takes a negative precision as none, which for %a means as many digits as the
        // exact value needs. The other conversions get the usual 6.
        int precision = s.precision < 0 ? (conv == 'a' || conv == 'A' ? -1 : 6) : s.precision;
        int len = std::snprintf(nullptr, 0, f, s.width, precision, v);
        if (len <= 0)
            return;
        // The extra character is for snprintf's null, which the resize removes again.
        std::string buf(size_t(len) + 1, '\0');
        std::snprintf(buf.data(), buf.size(), f, s.width, precision, v);
        buf.resize(size_t(len));
        Ascii(buf);
    }

    // The private copy of the list; each va_arg in the methods above moves it on by one argument.
    va_list args_;
    std::basic_string<T> out_;
};

// Copies text into a counted buffer by the rules of the _snwprintf family.
int CopyCounted(char16_t* buffer, size_t count, const std::u16string& text, bool terminateOnTruncate)
{
    if (!buffer || count == 0)
        return -1;
    // Strictly less, because the null needs a place too.
    if (text.size() < count) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
        buffer[text.size()] = 0;
        return int(text.size());
    }
    // With count 4 and the text hello, the buffer gets hel and a null when terminating, or hell
    // without a null. Both return -1.
    if (terminateOnTruncate) {
        std::memcpy(buffer, text.data(), (count - 1) * sizeof(char16_t));
        buffer[count - 1] = 0;
    } else {
        std::memcpy(buffer, text.data(), count * sizeof(char16_t));
    }
    return -1;
}

constexpr size_t kWsprintfMax = 1024;

} // namespace

namespace qvwin {

// A null fmt gives an empty string, here and in FormatVA.
std::u16string FormatV(const char16_t* fmt, va_list args) { return Formatter<char16_t>(args).Run(fmt); }

std::string FormatVA(const char* fmt, va_list args) { return Formatter<char>(args).Run(fmt); }

// The variadic forms only open the list, call their va_list twin and close the list again.
std::u16string Format(const char16_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::u16string r = FormatV(fmt, args);
    va_end(args);
    return r;
}

std::string FormatA(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string r = FormatVA(fmt, args);
    va_end(args);
    return r;
}

} // namespace qvwin

// The buffer comes without a size, so the caller must provide room for the text and its null, up
// to kWsprintfMax units.
int wvsprintfW(LPWSTR buffer, LPCWSTR fmt, va_list args)
{
    if (!buffer)
        return 0;
    std::u16string text = qvwin::FormatV(fmt, args);
    if (text.size() >= kWsprintfMax)
        text.resize(kWsprintfMax - 1);
    std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
    buffer[text.size()] = 0;
    return int(text.size());
}

int wsprintfW(LPWSTR buffer, LPCWSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = wvsprintfW(buffer, fmt, args);
    va_end(args);
    return r;
}

int wvsprintfA(LPSTR buffer, LPCSTR fmt, va_list args)
{
    if (!buffer)
        return 0;
    std::string text = qvwin::FormatVA(fmt, args);
    if (text.size() >= kWsprintfMax)
        text.resize(kWsprintfMax - 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return int(text.size());
}

int wsprintfA(LPSTR buffer, LPCSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = wvsprintfA(buffer, fmt, args);
    va_end(args);
    return r;
}

// Can't be used to measure: a null buffer or a count of 0 gives -1. _vscwprintf returns the
// length.
int vswprintf(char16_t* buffer, size_t count, const char16_t* fmt, va_list args)
{
    return CopyCounted(buffer, count, qvwin::FormatV(fmt, args), true);
}

int swprintf(char16_t* buffer, size_t count, const char16_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = vswprintf(buffer, count, fmt, args);
    va_end(args);
    return r;
}

int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* fmt, va_list args)
{
    // For the text abcd, count 5 stores it with a null and returns 4, count 4 stores it without a
    // null and returns 4, and count 3 stores abc without a null and returns -1.
    std::u16string text = qvwin::FormatV(fmt, args);
    if (!buffer || count == 0)
        return -1;
    if (text.size() == count) { // fits exactly without the null: the CRT returns the count
        std::memcpy(buffer, text.data(), count * sizeof(char16_t));
        return int(count);
    }
    return CopyCounted(buffer, count, text, false);
}

int _snwprintf(char16_t* buffer, size_t count, const char16_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = _vsnwprintf(buffer, count, fmt, args);
    va_end(args);
    return r;
}

int vswprintf_s(char16_t* buffer, size_t count, const char16_t* fmt, va_list args)
{
    if (!buffer || count == 0 || !fmt)
        return -1;
    std::u16string text = qvwin::FormatV(fmt, args);
    // Tested before copying, because CopyCounted would leave a truncated text where this form
    // promises an empty one.
    if (text.size() >= count) {
        buffer[0] = 0;
        return -1;
    }
    return CopyCounted(buffer, count, text, true);
}

int swprintf_s(char16_t* buffer, size_t count, const char16_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = vswprintf_s(buffer, count, fmt, args);
    va_end(args);
    return r;
}

int _vsnwprintf_s(char16_t* buffer, size_t count, size_t maxCount, const char16_t* fmt, va_list args)
{
    if (!buffer || count == 0 || !fmt)
        return -1;
    std::u16string text = qvwin::FormatV(fmt, args);
    // _TRUNCATE is the largest size_t, so it has to be caught first: in the code below no text
    // would exceed it, and one too long would empty the buffer.
    if (maxCount == _TRUNCATE) {
        return CopyCounted(buffer, count, text, true);
    }
    // With count 10 and maxCount 3, hello is stored as hel and the result is -1 because text was
    // lost. With count 3 the cut text has no room for its null, so the buffer is emptied.
    bool cut = text.size() > maxCount;
    if (cut)
        text.resize(maxCount);
    if (text.size() >= count) {
        buffer[0] = 0;
        return -1;
    }
    int r = CopyCounted(buffer, count, text, true);
    return cut ? -1 : r;
}

int _snwprintf_s(char16_t* buffer, size_t count, size_t maxCount, const char16_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = _vsnwprintf_s(buffer, count, maxCount, fmt, args);
    va_end(args);
    return r;
}

// Formats the whole text just to count it. The list is read through a copy, so the caller can
// format with the same args afterwards.
int _vscwprintf(const char16_t* fmt, va_list args) { return int(qvwin::FormatV(fmt, args).size()); }

int _scwprintf(const char16_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = _vscwprintf(fmt, args);
    va_end(args);
    return r;
}

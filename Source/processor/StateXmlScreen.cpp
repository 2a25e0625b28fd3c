#include "processor/StateXmlScreen.h"

#include <algorithm>
#include <cstring>

namespace
{
// Index just past the first occurrence of the terminator at or after i, or size if none.
int skipPast (const char* bytes, int i, int size, const char* terminator)
{
    const int length = (int) std::strlen (terminator);
    for (; i + length <= size; ++i)
        if (std::memcmp (bytes + i, terminator, (size_t) length) == 0)
            return i + length;
    return size;
}

bool startsWith (const char* bytes, int i, int size, const char* prefix)
{
    const int length = (int) std::strlen (prefix);
    return i + length <= size && std::memcmp (bytes + i, prefix, (size_t) length) == 0;
}

bool isNameByte (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

bool isSpaceByte (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Length of the reference at bytes[i] ('&') if the parser reads it as one character (a named one
// it knows, or a code point), else 0: the parser takes any other '&' up to the next ';', markup
// included, and a document type could define it as elements.
int referenceLength (const char* bytes, int i, int size)
{
    for (const char* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (startsWith (bytes, i, size, named))
            return (int) std::strlen (named);
    if (! startsWith (bytes, i, size, "&#"))
        return 0;
    const bool hex = i + 2 < size && bytes[i + 2] == 'x';
    const int maxDigits = hex ? 8 : 12;
    int j = i + (hex ? 3 : 2), digits = 0;
    long long code = 0;
    for (; j < size && digits < maxDigits; ++j, ++digits)
    {
        const char c = bytes[j];
        const int d = (c >= '0' && c <= '9') ? c - '0'
                    : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        code = code * (hex ? 16 : 10) + d;
    }
    const bool valid = digits > 0 && j < size && bytes[j] == ';' && code > 0 && code <= 0x10FFFF;
    return valid ? j + 1 - i : 0;
}

// Index just past the start tag at bytes[i] ('<'), or -1 unless it is a name, attributes as
// name="value" or name='value', then ">" or "/>". The parser stops reading any other tag early and
// takes the rest as content, so nothing else can be counted the way the parser will see it.
int endOfStartTag (const char* bytes, int i, int size, bool& selfClosing)
{
    ++i;
    if (i >= size || ! isNameByte (bytes[i]))
        return -1;
    while (i < size && isNameByte (bytes[i]))
        ++i;
    for (;;)
    {
        while (i < size && isSpaceByte (bytes[i]))
            ++i;
        if (i >= size)
            return -1;
        selfClosing = bytes[i] == '/';
        if (bytes[i] == '>' || startsWith (bytes, i, size, "/>"))
            return i + (selfClosing ? 2 : 1);
        if (! isNameByte (bytes[i]))
            return -1;
        while (i < size && isNameByte (bytes[i]))
            ++i;
        while (i < size && isSpaceByte (bytes[i]))
            ++i;
        if (i >= size || bytes[i] != '=')
            return -1;
        for (++i; i < size && isSpaceByte (bytes[i]);)
            ++i;
        if (i >= size || (bytes[i] != '"' && bytes[i] != '\''))
            return -1;
        const char quote = bytes[i++];
        while (i < size && bytes[i] != quote)
        {
            const int length = bytes[i] == '&' ? referenceLength (bytes, i, size) : 1;
            if (length == 0)
                return -1;
            i += length;
        }
        if (i >= size)
            return -1;
        ++i;
    }
}

} // namespace

// Whether the XML inside the framework's binary wrapping is markup the parser reads as we count it,
// nesting no deeper than kMaxElementDepth. Comments, CDATA sections and processing instructions
// hide what they contain; a document type declaration is refused (its entities can expand
// without bound or refer to themselves), and so is any tag or reference outside the plain forms
// above. A close never takes the count below zero, so closes standing before the root cannot pay
// for nesting inside it.
bool StateXmlScreen::isSafeToParse (const void* data, int sizeInBytes)
{
    // The parser reads the text after the 8-byte header, up to its terminating zero.
    constexpr int kHeaderBytes = 8;
    if (sizeInBytes <= kHeaderBytes)
        return true;
    const auto* bytes = static_cast<const char*> (data) + kHeaderBytes;
    const int size = (int) strnlen (bytes, (size_t) (sizeInBytes - kHeaderBytes));
    int depth = 0;
    for (int i = 0; i < size;)
    {
        if (bytes[i] == '&')
        {
            const int length = referenceLength (bytes, i, size);
            if (length == 0)
                return false;
            i += length;
        }
        else if (bytes[i] != '<')
            ++i;
        else if (startsWith (bytes, i, size, "<!--"))
            i = skipPast (bytes, i + 4, size, "-->");
        else if (startsWith (bytes, i, size, "<![CDATA["))
            i = skipPast (bytes, i + 9, size, "]]>");
        else if (startsWith (bytes, i, size, "<?"))
            i = skipPast (bytes, i + 2, size, "?>");
        else if (startsWith (bytes, i, size, "<!"))
            return false;
        else if (startsWith (bytes, i, size, "</"))
        {
            depth = std::max (0, depth - 1);
            i = skipPast (bytes, i + 2, size, ">");
        }
        else
        {
            bool selfClosing = false;
            i = endOfStartTag (bytes, i, size, selfClosing);
            if (i < 0 || (! selfClosing && ++depth > kMaxElementDepth))
                return false;
        }
    }
    return true;
}

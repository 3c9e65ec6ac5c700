/*
 * Checks and shows texts of the configuration file by decoding UTF-8 one code point at a time.
 * NextCodePoint is the only decoder here: IsValidUtf8 runs it over a whole text,
 * IsValidElementName tests each decoded code point against the XML name ranges, and
 * ShownConfigText keeps the sequences it accepts and replaces the rest.
 */
#include "ConfigText.h"

#include <cstdint>

#include "CaptionText.h"

namespace {

// Decodes the UTF-8 code point at text[i], advancing i; false for a
// malformed, overlong or surrogate sequence.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    // Lead bytes C0, C1 and F5 to FF reach the final else and are refused; C0 and C1 could only
    // start overlong two-byte forms.
    if (lead < 0x80) {
        cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        cp = lead & 0x1F;
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        cp = lead & 0x0F;
        extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The last continuation byte sits at i + extra, which must be below the size.
    if (i + static_cast<std::size_t>(extra) >= text.size())
        return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Example: C3 A9 gives lead bits 0x03 and continuation bits 0x29, so cp = 0xE9, at least
    // kSmallest[1] = 0x80, and it is accepted. E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

bool IsNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!NextCodePoint(text, i, cp))
            return false;
    }
    return true;
}

bool IsValidElementName(std::string_view name)
{
    if (name.empty())
        return false;
    bool first = true;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        if (!NextCodePoint(name, i, cp))
            return false;
        if (first ? !IsNameStartChar(cp) : !IsNameChar(cp))
            return false;
        first = false;
    }
    return true;
}

std::string ShownConfigText(std::string_view text)
{
    constexpr std::size_t kShown = 64;
    const std::size_t cut = Utf8CutLength(text, kShown);
    std::string shown;
    for (std::size_t i = 0; i < cut;) {
        std::size_t next = i;
        char32_t cp = 0;
        // Control characters are tested before decoding, so a control character that is valid
        // UTF-8 still shows as '?'. A byte that starts no valid sequence becomes one '?' and is
        // passed over alone.
        if (ControlCharAt(text, i) != 0 || !NextCodePoint(text, next, cp)) {
            shown += '?';
            i += std::max<std::size_t>(ControlCharAt(text, i), 1);
        } else {
            shown.append(text.substr(i, next - i));
            i = next;
        }
    }
    if (cut < text.size())
        shown += "...";
    return shown;
}

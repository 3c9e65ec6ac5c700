#include "CaptionText.h"

#include <algorithm>

std::size_t ControlCharAt(std::string_view text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F)
        return 1;
    if (c == 0xC2 && i + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    return 0;
}

std::size_t Utf8CutLength(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

bool IsUsableCaption(std::string_view caption)
{
    if (caption.empty() || caption.size() > kMaxCaptionLength)
        return false;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '/' || ControlCharAt(caption, i) != 0)
            return false;
    }
    return true;
}

std::string MakeSafeCaption(std::string_view caption)
{
    std::string safe;
    safe.reserve(std::min(caption.size(), kMaxCaptionLength));
    for (std::size_t i = 0; i < caption.size();) {
        if (const std::size_t control = ControlCharAt(caption, i)) {
            safe += '_';
            i += control;
        } else {
            safe += caption[i] == '/' ? '_' : caption[i];
            ++i;
        }
    }
    safe.resize(Utf8CutLength(safe, kMaxCaptionLength));
    return safe;
}

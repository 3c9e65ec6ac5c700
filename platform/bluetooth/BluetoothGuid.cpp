#include "BluetoothGuid.h"

#include <cctype>

bool ParseBracedGuid(std::string_view text, std::string& uuid)
{
    constexpr std::string_view kShape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (text.size() != kShape.size())
        return false;
    std::string result;
    result.reserve(kShape.size() - 2);
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const char c = text[i];
        if (kShape[i] == 'x') {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (c != kShape[i]) {
            return false;
        } else if (c == '-') {
            result += c;
        }
    }
    uuid = std::move(result);
    return true;
}

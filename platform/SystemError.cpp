#include "SystemError.h"

#include <cstring>

#include "TextFormat.h"

std::string SystemErrorText(int error)
{
    char buffer[512];
    // GNU strerror_r: returns the text, which may or may not be in buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    if (text == nullptr || *text == '\0')
        return StringFormat("Unknown error %d", error);
    return text;
}

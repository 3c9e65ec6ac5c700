#pragma once
// The size each image of the embedded set must have, for the tests of the
// image set and of the loaded bitmaps.

#include <cctype>
#include <map>
#include <string>

#include <wx/gdicmn.h>

// The size an image must have: the "WxH" at the end of its name, except for
// the names whose size is not their suffix.
inline wxSize ListedImageSize(const std::string& image)
{
    static const std::map<std::string, wxSize> irregular = {
        {"connect_16x161", {16, 16}},  {"connect_24x241", {24, 24}},
        {"nmea_text_form", {24, 24}},  {"saveas_48x48", {40, 39}},
        {"open_workspace", {16, 16}},  {"close_workspace", {16, 16}},
        {"select_nmea", {16, 16}},     {"update", {16, 16}},
        {"gpssim", {256, 256}},  // the icon file's largest image
    };
    if (auto it = irregular.find(image); it != irregular.end())
        return it->second;
    // "...WxH": the digits before and after the last "x".
    const std::size_t cross = image.rfind('x');
    std::size_t start = cross;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(image[start - 1])))
        --start;
    if (cross == std::string::npos || start == cross || cross + 1 == image.size())
        return wxDefaultSize;
    return {std::stoi(image.substr(start, cross - start)), std::stoi(image.substr(cross + 1))};
}

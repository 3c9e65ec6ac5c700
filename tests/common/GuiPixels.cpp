#include "GuiPixels.h"

#include <wx/image.h>
#include <wx/window.h>

bool Dark(int red, int green, int blue)
{
    return red + green + blue < 3 * 110;
}

bool TrackBlue(int red, int green, int blue)
{
    return blue > 150 && red < 100 && green < 100;
}

bool ThemeBlue(int red, int green, int blue)
{
    return blue > 160 && red < 120 && green > 80 && green < 190;
}

wxRect PartOf(wxWindow& window, wxWindow& child)
{
    wxRect rect = child.GetScreenRect();
    rect.Offset(-window.GetScreenPosition());
    return rect;
}

namespace {

bool Has(const wxImage& image, int x, int y, PixelColour colour)
{
    return colour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace

int CountPixels(const wxImage& image, wxRect part, PixelColour colour)
{
    part.Intersect(wxRect(wxPoint(0, 0), image.GetSize()));
    int count = 0;
    for (int y = part.GetTop(); y <= part.GetBottom(); ++y)
        for (int x = part.GetLeft(); x <= part.GetRight(); ++x)
            count += Has(image, x, y, colour) ? 1 : 0;
    return count;
}

wxRect PixelExtent(const wxImage& image, PixelColour colour)
{
    return PixelExtent(image, wxRect(wxPoint(0, 0), image.GetSize()), colour);
}

wxRect PixelExtent(const wxImage& image, wxRect part, PixelColour colour)
{
    part.Intersect(wxRect(wxPoint(0, 0), image.GetSize()));
    wxRect extent;
    for (int y = part.GetTop(); y <= part.GetBottom(); ++y)
        for (int x = part.GetLeft(); x <= part.GetRight(); ++x)
            if (Has(image, x, y, colour))
                extent = extent.IsEmpty() ? wxRect(x, y, 1, 1) : extent.Union(wxRect(x, y, 1, 1));
    return extent;
}

int ColumnsWith(const wxImage& image, const wxRect& part, PixelColour colour)
{
    int columns = 0;
    for (int x = part.GetLeft(); x <= part.GetRight(); ++x)
        columns += CountPixels(image, wxRect(x, part.GetTop(), 1, part.GetHeight()), colour) > 0 ? 1 : 0;
    return columns;
}

int RowBands(const wxImage& image, const wxRect& part, PixelColour colour)
{
    int bands = 0;
    bool inBand = false;
    for (int y = part.GetTop(); y <= part.GetBottom(); ++y) {
        const bool has = CountPixels(image, wxRect(part.x, y, part.width, 1), colour) > 0;
        bands += has && !inBand ? 1 : 0;
        inBand = has;
    }
    return bands;
}

int PixelsDiffering(const wxImage& image, const wxRect& part, const wxImage& expected)
{
    if (part.GetSize() != expected.GetSize() || !wxRect(wxPoint(0, 0), image.GetSize()).Contains(part))
        return -1;
    int differ = 0;
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            differ += image.GetRed(part.x + x, part.y + y) != expected.GetRed(x, y) ||
                      image.GetGreen(part.x + x, part.y + y) != expected.GetGreen(x, y) ||
                      image.GetBlue(part.x + x, part.y + y) != expected.GetBlue(x, y);
    return differ;
}

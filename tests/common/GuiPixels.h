#pragma once
// For window tests: what a picture of the screen (CaptureShown) shows, read
// pixel by pixel: the pixels of a colour in a part of it, where they lie,
// the columns and the bands of rows they fill, and the pixels in which it
// differs from a picture expected. A colour is a test of a pixel's red,
// green and blue (0 to 255 each); the colours that several tests look for
// are here, a test's own colours stay with the test.
//
// Threads: any; each reads only the pictures it is given.

#include <wx/gdicmn.h>

class wxImage;
class wxWindow;

// Whether a pixel of this red, green and blue has the colour.
using PixelColour = bool (*)(int red, int green, int blue);

// Dark: the pixels of a text or a line on a light background.
bool Dark(int red, int green, int blue);
// The blue of a track on the plot.
bool TrackBlue(int red, int green, int blue);
// The theme's blue: a checked box, a gauge's fill, a slider's filled trough.
bool ThemeBlue(int red, int green, int blue);

// Where child shows in a picture of window, in that picture's pixels.
wxRect PartOf(wxWindow& window, wxWindow& child);

// The pixels of a part of the picture (clipped to the picture) that have
// the colour.
int CountPixels(const wxImage& image, wxRect part, PixelColour colour);

// The smallest rectangle that holds every pixel of the colour, in the whole
// picture or in a part of it (clipped to the picture); empty when none has
// it.
wxRect PixelExtent(const wxImage& image, PixelColour colour);
wxRect PixelExtent(const wxImage& image, wxRect part, PixelColour colour);

// The columns of a part of the picture that hold at least one pixel of the
// colour.
int ColumnsWith(const wxImage& image, const wxRect& part, PixelColour colour);

// The bands of rows of a part of the picture that hold pixels of the colour:
// in Dark, the lines of a text.
int RowBands(const wxImage& image, const wxRect& part, PixelColour colour);

// The pixels in which a part of the picture differs from expected, which
// has the part's size; -1 when it has another or the part is not all in the
// picture.
int PixelsDiffering(const wxImage& image, const wxRect& part, const wxImage& expected);

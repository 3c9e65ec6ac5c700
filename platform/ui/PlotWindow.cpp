/*
 * Draws the layers of a CPlotWindow through a PlotCanvas, which carries the DC, a CPlotTransform
 * fitted to the world rectangle, the window's size and the window itself. The window keeps
 * m_oWorld and m_oMargins. It refits m_oTransform whenever either of them or the client size
 * changes. DrawAll fits its own transform for the size it is given, so a drawing at another size
 * leaves the window's transform alone. Layers draw in the order of m_aLayers, each setting its own
 * pen, brush and font on the shared DC. Mouse moves pass world coordinates from m_oTransform to
 * each coordinates box and repaint only that box.
 */
#include "PlotWindow.h"

#include <algorithm>
#include <cmath>

#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include "TextFormat.h"

namespace {

// The plot area as a rectangle of the window.
wxRect PlotArea(const CPlotTransform& transform)
{
    // Width and height are held at 1 or more, so margins wider than the window still give a
    // non-empty rectangle for clipping and for placing by per cent.
    return wxRect(transform.AreaLeft(), transform.AreaTop(),
                  std::max(1, transform.AreaRight() - transform.AreaLeft()),
                  std::max(1, transform.AreaBottom() - transform.AreaTop()));
}

// Ticks reach this many pixels outside the axis line, below an x axis and left of a y axis, and
// labels start past their end.
constexpr int kTickLength = 4;

// Draws text with its top left corner at x, y, moved as little as needed to
// stand whole inside a window of the given size (the last tick label of a
// scale would otherwise run past the window's edge).
void DrawTextInside(wxDC& dc, const wxString& text, int x, int y, const wxSize& window)
{
    const wxSize extent = dc.GetTextExtent(text);
    // The min moves the text left until its right edge meets the window's edge; the max then wins
    // for a text wider than the window, which starts at 0. Example: window 200 wide, text 50 wide,
    // x 180 gives min(180, 150) = 150.
    x = std::max(0, std::min(x, window.GetWidth() - extent.GetWidth()));
    y = std::max(0, std::min(y, window.GetHeight() - extent.GetHeight()));
    dc.DrawText(text, x, y);
}

} // namespace

// Text ------------------------------------------------------------------------

CPlotTextLayer::CPlotTextLayer(const wxString& text, int xPercent, int yPercent)
    : m_sText(text), m_nXPercent(xPercent), m_nYPercent(yPercent)
{
}

void CPlotTextLayer::Draw(const PlotCanvas& canvas)
{
    wxDC& dc = canvas.dc;
    const wxRect area = PlotArea(canvas.transform);
    // Example: an area starting at 100 and 400 wide, at 25 per cent, gives x = 100 + 400 * 25 /
    // 100 = 200; the integer division rounds toward zero.
    const int x = area.x + area.width * m_nXPercent / 100;
    int y = area.y + area.height * m_nYPercent / 100;
    // The room runs to the window's right edge, not the plot area's, less 4 pixels; near that edge
    // it can be zero or negative, and then every word gets a line of its own.
    const int room = canvas.size.GetWidth() - x - 4;
    dc.SetTextForeground(*wxBLACK);
    // Words are added to a line while it fits; a word wider than the room
    // stands on a line of its own.
    wxString line;
    auto flush = [&] {
        dc.DrawText(line, x, y);
        // An empty line, which arises only at the final flush of a text with no non-empty word, is
        // measured by a sample letter instead.
        y += dc.GetTextExtent(line.empty() ? wxString("X") : line).GetHeight();
        line.clear();
    };
    // With '\0' as the escape character, no character escapes a space, so backslashes stay in the
    // words.
    for (const wxString& word : wxSplit(m_sText, ' ', '\0')) {
        if (!line.empty() && dc.GetTextExtent(line + " " + word).GetWidth() > room)
            flush();
        line += line.empty() ? word : " " + word;
    }
    flush();
}

// Scales ------------------------------------------------------------------------

CPlotScaleLayer::CPlotScaleLayer(PlotAxis axis, const wxString& caption, PlotAxisAlign align, const wxFont& font)
    : m_nAxis(axis), m_sCaption(caption), m_nAlign(align), m_oFont(font)
{
}

void CPlotScaleLayer::Draw(const PlotCanvas& canvas)
{
    wxDC& dc = canvas.dc;
    const CPlotTransform& t = canvas.transform;
    const wxRect area = PlotArea(t);
    // The line runs along the plot area; the tick labels and the caption
    // stand in the margins beside it.
    dc.SetFont(m_oFont);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetTextForeground(*wxBLACK);
    if (m_nAxis == PlotAxis::X) {
        int row = area.GetBottom();
        if (m_nAlign == PlotAxisAlign::Centre)
            row = std::clamp(static_cast<int>(std::lround(t.ToPixelY(0.0))), area.GetTop(), area.GetBottom());
        // One past GetRight, the last pixel inside the area, because DrawLine leaves out its end
        // point.
        dc.DrawLine(area.GetLeft(), row, area.GetRight() + 1, row);
        // The ticks stand at least a label and a gap apart.
        int spacing = 60;
        // Up to three rounds widen the spacing to the widest label plus 12 pixels and take the
        // ticks again, since a wider spacing gives other ticks whose labels may differ in width.
        // Example: labels 70 wide need a spacing of 82, and the next round measures the labels at
        // 82.
        for (int round = 0; round < 3; ++round) {
            const double step = PlotTickStep(t.MinX(), t.MaxX(), area.width, spacing);
            int widest = 0;
            for (double value : PlotTicks(t.MinX(), t.MaxX(), area.width, spacing))
                widest = std::max(widest, dc.GetTextExtent(PlotTickLabel(value, step)).GetWidth());
            if (widest + 12 <= spacing)
                break;
            spacing = widest + 12;
        }
        // Step and ticks are taken again with the spacing the loop ended at, so each label is
        // formatted with the step it is placed by.
        const double step = PlotTickStep(t.MinX(), t.MaxX(), area.width, spacing);
        for (double value : PlotTicks(t.MinX(), t.MaxX(), area.width, spacing)) {
            const int x = static_cast<int>(std::lround(t.ToPixelX(value)));
            dc.DrawLine(x, row, x, row + kTickLength);
            const wxString label = PlotTickLabel(value, step);
            const wxSize extent = dc.GetTextExtent(label);
            // Each label is centred under its tick, one pixel below the tick's end.
            DrawTextInside(dc, label, x - extent.GetWidth() / 2, row + kTickLength + 1, canvas.size);
        }
        const wxSize extent = dc.GetTextExtent(m_sCaption);
        // The caption goes one text height below the labels' row, starting at the area's left;
        // DrawTextInside pulls it back up when the bottom margin is too short.
        DrawTextInside(dc, m_sCaption, area.GetLeft(), row + kTickLength + 2 + extent.GetHeight(), canvas.size);
    } else {
        int column = area.GetLeft();
        if (m_nAlign == PlotAxisAlign::Centre)
            column = std::clamp(static_cast<int>(std::lround(t.ToPixelX(0.0))), area.GetLeft(), area.GetRight());
        dc.DrawLine(column, area.GetTop(), column, area.GetBottom() + 1);
        // Labels on y stand one above another, so a fixed spacing of 30 pixels is used and no
        // widths are measured.
        const double step = PlotTickStep(t.MinY(), t.MaxY(), area.height, 30);
        for (double value : PlotTicks(t.MinY(), t.MaxY(), area.height, 30)) {
            const int y = static_cast<int>(std::lround(t.ToPixelY(value)));
            dc.DrawLine(column - kTickLength, y, column, y);
            const wxString label = PlotTickLabel(value, step);
            const wxSize extent = dc.GetTextExtent(label);
            // Each label ends 2 pixels left of its tick's outer end and is centred on the tick
            // vertically.
            DrawTextInside(dc, label, column - kTickLength - 2 - extent.GetWidth(), y - extent.GetHeight() / 2,
                           canvas.size);
        }
        const wxSize extent = dc.GetTextExtent(m_sCaption);
        // The caption is centred on the axis column, 4 pixels above the plot area; max(2, …) keeps
        // it off the window's left edge.
        DrawTextInside(dc, m_sCaption, std::max(2, column - extent.GetWidth() / 2), area.GetTop() - extent.GetHeight() - 4,
                       canvas.size);
    }
}

// Coordinates box -------------------------------------------------------------------

CPlotCoordinatesLayer::CPlotCoordinatesLayer(const wxRect& box, std::string format)
    : m_oBox(box), m_sFormat(std::move(format))
{
}

// Only the text changes here; OnMouse repaints the box afterwards.
void CPlotCoordinatesLayer::SetMouse(double x, double y)
{
    // The format is the program's own, with two doubles.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    m_sText = StringFormat(m_sFormat.c_str(), x, y);
#pragma GCC diagnostic pop
}

void CPlotCoordinatesLayer::Draw(const PlotCanvas& canvas)
{
    wxDC& dc = canvas.dc;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The outline is drawn even before the mouse has moved.
    dc.DrawRectangle(m_oBox);
    if (m_sText.empty())
        return;
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetTextForeground(*wxBLACK);
    // The text is taken as UTF-8 and inset 3 pixels from the box's corner.
    dc.DrawText(wxString::FromUTF8(m_sText), m_oBox.x + 3, m_oBox.y + 3);
}

// Line ------------------------------------------------------------------------------

CPlotLineLayer::CPlotLineLayer(const wxPen& pen, std::string name)
    : CPlotLayer(std::move(name)), m_oPen(pen), m_pXs(std::make_shared<std::vector<double>>()), m_pYs(m_pXs)
{
}

void CPlotLineLayer::SetData(std::vector<double> xs, std::vector<double> ys)
{
    // Values past the shorter sequence are dropped: 5 xs and 3 ys give 3 points.
    const std::size_t count = std::min(xs.size(), ys.size());
    xs.resize(count);
    ys.resize(count);
    PlotBounds bounds;
    for (std::size_t i = 0; i < count; ++i)
        bounds.Include(xs[i], ys[i]);
    // The shared overload takes the vectors; it does not pass over the points, so the bounds are
    // computed here.
    SetData(std::make_shared<const std::vector<double>>(std::move(xs)),
            std::make_shared<const std::vector<double>>(std::move(ys)), bounds);
}

void CPlotLineLayer::SetData(Points xs, Points ys, const PlotBounds& bounds)
{
    // A null pointer becomes an empty vector, so Xs() and Ys() can always be dereferenced.
    m_pXs = xs ? std::move(xs) : std::make_shared<const std::vector<double>>();
    m_pYs = ys ? std::move(ys) : std::make_shared<const std::vector<double>>();
    m_oBounds = bounds;
    // The maker gets the new points and the pen's width; Draw asks it for a drawing afterwards.
    m_oMaker.SetPoints(m_pXs, m_pYs, m_oPen.GetWidth());
}

void CPlotLineLayer::Draw(const PlotCanvas& canvas)
{
    CPlotWindow* window = canvas.window;
    // Gives a drawing for this transform, or null while none is ready. With a window, the maker
    // may work through the window's dispatcher, and the callback repaints the window without
    // erasing it.
    const PlotLineDrawing* drawing = m_oMaker.DrawingFor(canvas.transform, window ? &window->Dispatcher() : nullptr,
                                                         [window] { window->Refresh(false); });
    if (!drawing)
        return; // painted once it is ready
    wxDC& dc = canvas.dc;
    // Clipped to the plot area, so nothing lands in the margins.
    wxDCClipper clip(dc, PlotArea(canvas.transform));
    if (drawing->IsPicture()) {
        // Each span in the pen's colour, in the rows this paint may change.
        const PlotLinePicture& picture = drawing->picture;
        wxCoord clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
        dc.GetClippingBox(&clipX, &clipY, &clipWidth, &clipHeight);
        const int firstRow = std::max(0, clipY - picture.top);
        // Only rows inside the DC's clipping box are painted. Example: picture.top 40 and a clip
        // from y 100 with height 20 give rows 60 up to 80.
        const int endRow = std::min(picture.height, clipY + clipHeight - picture.top);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_oPen.GetColour()));
        // rowSpans holds, for each row, the index of its first span, plus one final entry, so row
        // r's spans run from rowSpans[r] up to rowSpans[r + 1].
        for (int row = firstRow; row < endRow; ++row)
            for (std::size_t i = picture.rowSpans[static_cast<std::size_t>(row)];
                 i < picture.rowSpans[static_cast<std::size_t>(row) + 1]; ++i) {
                const PlotLineSpan& span = picture.spans[i];
                // A span covers pixels from left up to, not including, right, one pixel high, with
                // no outline.
                dc.DrawRectangle(span.left, picture.top + row, span.right - span.left, 1);
            }
        return;
    }
    dc.SetPen(m_oPen);
    std::vector<wxPoint> points;
    std::size_t begin = 0;
    // runEnds holds where each run of pixels ends; a run starts where the previous one ended, the
    // first at 0, and a run of one pixel is drawn as a point.
    for (const std::size_t end : drawing->runEnds) {
        if (end - begin == 1) {
            dc.DrawPoint(drawing->pixels[begin].x, drawing->pixels[begin].y);
        } else {
            points.clear();
            for (std::size_t i = begin; i < end; ++i)
                points.emplace_back(drawing->pixels[i].x, drawing->pixels[i].y);
            dc.DrawLines(static_cast<int>(points.size()), points.data());
        }
        begin = end;
    }
}

// Polygon ---------------------------------------------------------------------------

CPlotPolygonLayer::CPlotPolygonLayer(std::string name, const wxPen& pen, std::vector<wxPoint> shape)
    : CPlotLayer(std::move(name)), m_oPen(pen), m_aShape(std::move(shape))
{
}

void CPlotPolygonLayer::SetCoordinateBase(double x, double y)
{
    m_oBase = wxRealPoint(x, y);
    m_bHasBase = true;
}

void CPlotPolygonLayer::Draw(const PlotCanvas& canvas)
{
    // Nothing is drawn until SetCoordinateBase has been called, and nothing for a shape without
    // corners.
    if (!m_bHasBase || m_aShape.empty())
        return;
    wxDC& dc = canvas.dc;
    wxDCClipper clip(dc, PlotArea(canvas.transform));
    // Corners are pixel offsets from the base's pixel, so the marker keeps its size at any zoom.
    // Example: base at (120, 80) and corner (-3, 5) give (117, 85).
    const PlotPixel base = ToPlotPixel(canvas.transform, m_oBase.x, m_oBase.y);
    std::vector<wxPoint> points;
    for (const wxPoint& corner : m_aShape)
        points.emplace_back(base.x + corner.x, base.y + corner.y);
    // The first corner is repeated so that DrawLines closes the outline.
    points.push_back(points.front());
    dc.SetPen(m_oPen);
    dc.DrawLines(static_cast<int>(points.size()), points.data());
}

// Window ------------------------------------------------------------------------------

CPlotWindow::CPlotWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // Set before Create: OnPaint paints every pixel itself (DrawAll clears first), and
    // wxAutoBufferedPaintDC expects this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Every layer's place depends on the size, so a resize repaints the whole window.
    Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, "mathplot");
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CPlotWindow::OnPaint, this);
    Bind(wxEVT_MOTION, &CPlotWindow::OnMouse, this);
    Bind(wxEVT_SIZE, &CPlotWindow::OnSize, this);
    // The first transform is fitted to the size Create gave.
    UpdateTransform();
}

CPlotWindow::~CPlotWindow() = default;

void CPlotWindow::SetMargins(int top, int right, int bottom, int left)
{
    m_oMargins = {top, right, bottom, left};
    UpdateTransform();
}

CPlotLayer* CPlotWindow::AddLayer(std::unique_ptr<CPlotLayer> layer)
{
    m_aLayers.push_back(std::move(layer));
    Refresh(false);
    // The window keeps ownership; the pointer is valid until DelAllLayers or the window's
    // destruction.
    return m_aLayers.back().get();
}

void CPlotWindow::DelAllLayers()
{
    // Pointers returned by AddLayer, FindLayer and GetLayer dangle from here on.
    m_aLayers.clear();
    Refresh(false);
}

CPlotLayer* CPlotWindow::FindLayer(const std::string& name) const
{
    // The first match in the order added; unnamed layers have an empty name, so an empty name
    // finds the first of them.
    for (const auto& layer : m_aLayers)
        if (layer->GetName() == name)
            return layer.get();
    return nullptr;
}

void CPlotWindow::Fit()
{
    // With no layers, or none with bounds, the world stays a default PlotBounds.
    PlotBounds world;
    for (const auto& layer : m_aLayers)
        world.Include(layer->Bounds());
    Fit(world);
}

void CPlotWindow::Fit(const PlotBounds& bounds)
{
    m_oWorld = bounds;
    UpdateTransform();
    Refresh(false);
}

void CPlotWindow::UpdateTransform()
{
    const wxSize size = GetClientSize();
    // m_oTransform serves the mouse handler and Transform(); painting fits its own.
    m_oTransform = CPlotTransform::Fit(m_oWorld, size.GetWidth(), size.GetHeight(), m_oMargins);
}

void CPlotWindow::DrawAll(wxDC& dc, const wxSize& size)
{
    const CPlotTransform transform = CPlotTransform::Fit(m_oWorld, size.GetWidth(), size.GetHeight(), m_oMargins);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // The canvas names this window, so line layers can use its dispatcher and ask for a later
    // repaint.
    const PlotCanvas canvas{dc, transform, size, this};
    for (const auto& layer : m_aLayers)
        layer->Draw(canvas);
}

void CPlotWindow::OnPaint(wxPaintEvent&)
{
    // Buffered: the layers draw off-screen and the result is copied in once, without flicker.
    wxAutoBufferedPaintDC dc(this);
    DrawAll(dc, GetClientSize());
}

void CPlotWindow::OnSize(wxSizeEvent& event)
{
    // Refitted at once, so mouse moves before the next paint already map by the new size.
    UpdateTransform();
    Refresh(false);
    // Skipped on, so the base window's size handling still runs.
    event.Skip();
}

void CPlotWindow::OnMouse(wxMouseEvent& event)
{
    // Mapped through m_oTransform even where the pointer lies in the margins.
    const double x = m_oTransform.ToWorldX(event.GetX());
    const double y = m_oTransform.ToWorldY(event.GetY());
    for (const auto& layer : m_aLayers)
        if (auto* box = dynamic_cast<CPlotCoordinatesLayer*>(layer.get())) {
            box->SetMouse(x, y);
            // Only the box is invalidated, so a line drawn as a picture repaints just the rows the
            // box covers.
            RefreshRect(box->GetBox(), false);
        }
    event.Skip();
}

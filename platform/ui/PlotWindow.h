#pragma once
// A small x-y plot window: a plot area inside margins and the layers drawn
// on it in the order they were added: a text at a place given in per cent
// of the plot area, the x and y scales with their captions and ticks, a box
// that shows the world coordinates under the mouse, a line through x and y
// sequences, and named markers (polygons of a fixed size in pixels) that
// can be moved to a reference point.
//
// The window owns its layers and deletes them when they are removed. Fit()
// makes the world rectangle the smallest one holding every layer that has
// bounds (the line); the arithmetic is CPlotTransform's
// (PlotScale.h), and a line is drawn through the pixels of its points as
// described there; a line drawn as a picture is painted as the spans of
// its rows. Painting is double buffered. A line too long to be reduced to
// its pixels while the window paints is reduced on a worker
// (LineDrawingMaker.h); the window paints it once it is ready, and a
// picture also as it is drawn so far.
//
// Threads: GUI thread only (a line layer's worker touches no window).

#include <memory>
#include <string>
#include <vector>

#include <wx/font.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "drawing/LineDrawingMaker.h"
#include "drawing/PlotScale.h"
#include "ui/WindowDispatcher.h"

class wxDC;
class wxMouseEvent;
class wxPaintEvent;

class CPlotWindow;

// What a layer is given to draw itself.
struct PlotCanvas {
    wxDC& dc;
    const CPlotTransform& transform;
    wxSize size; // the whole window
    // The window painted, which a layer may ask to paint again later; null
    // for a drawing of the layer alone, which is drawn whole at once.
    CPlotWindow* window = nullptr;
};

class CPlotLayer {
public:
    explicit CPlotLayer(std::string name = {}) : m_sName(std::move(name)) {}
    virtual ~CPlotLayer() = default;
    CPlotLayer(const CPlotLayer&) = delete;
    CPlotLayer& operator=(const CPlotLayer&) = delete;

    const std::string& GetName() const { return m_sName; }
    // Bounds take part in Fit(); layers without bounds return empty ones.
    virtual PlotBounds Bounds() const { return {}; }
    virtual void Draw(const PlotCanvas& canvas) = 0;

private:
    std::string m_sName;
};

// A text at xPercent and yPercent of the plot area's width and height from
// its top left corner, broken at spaces into lines where it would run past
// the window's right edge.
class CPlotTextLayer : public CPlotLayer {
public:
    CPlotTextLayer(const wxString& text, int xPercent, int yPercent);
    void Draw(const PlotCanvas& canvas) override;
    const wxString& GetText() const { return m_sText; }

private:
    wxString m_sText;
    int m_nXPercent, m_nYPercent;
};

enum class PlotAxis { X, Y };
enum class PlotAxisAlign {
    Border, // x at the bottom of the plot area, y at its left
    Centre, // through world 0 of the other axis, held inside the plot area
};

// An axis line with its ticks, their labels and the caption.
class CPlotScaleLayer : public CPlotLayer {
public:
    CPlotScaleLayer(PlotAxis axis, const wxString& caption, PlotAxisAlign align, const wxFont& font);
    void Draw(const PlotCanvas& canvas) override;
    PlotAxis GetAxis() const { return m_nAxis; }
    PlotAxisAlign GetAlign() const { return m_nAlign; }
    const wxString& GetCaption() const { return m_sCaption; }

private:
    PlotAxis m_nAxis;
    wxString m_sCaption;
    PlotAxisAlign m_nAlign;
    wxFont m_oFont;
};

// A box at a fixed place of the window that shows the world coordinates
// under the mouse with a printf format of two doubles (x, then y).
class CPlotCoordinatesLayer : public CPlotLayer {
public:
    CPlotCoordinatesLayer(const wxRect& box, std::string format);
    void Draw(const PlotCanvas& canvas) override;
    void SetMouse(double x, double y);
    // The text the box shows now (empty before the mouse moved).
    const std::string& GetText() const { return m_sText; }
    const wxRect& GetBox() const { return m_oBox; }

private:
    wxRect m_oBox;
    std::string m_sFormat;
    std::string m_sText;
};

// Straight lines through the points in order, clipped to the plot area. The
// pixels a line is drawn through are kept while the data and the view stay
// the same: a repaint for the mouse's coordinates costs no pass over
// millions of points. In a window, a line whose reduction could keep the
// paint waiting is reduced on a worker and drawn once it is ready.
class CPlotLineLayer : public CPlotLayer {
public:
    using Points = CLineDrawingMaker::Points;

    CPlotLineLayer(const wxPen& pen, std::string name = {});
    void SetData(std::vector<double> xs, std::vector<double> ys);
    // The same for points shared with the caller, never changed (as many xs
    // as ys), and their bounds, made where the points were made: nothing
    // here passes over the points.
    void SetData(Points xs, Points ys, const PlotBounds& bounds);
    const std::vector<double>& Xs() const { return *m_pXs; }
    const std::vector<double>& Ys() const { return *m_pYs; }
    PlotBounds Bounds() const override { return m_oBounds; }
    void Draw(const PlotCanvas& canvas) override;
    // The line's drawing for the window's view is being made on a worker.
    bool IsMakingDrawing() const { return m_oMaker.IsMaking(); }

private:
    wxPen m_oPen;
    std::shared_ptr<const std::vector<double>> m_pXs, m_pYs;
    PlotBounds m_oBounds;
    CLineDrawingMaker m_oMaker;
};

// A closed polygon of a fixed size in pixels around a reference point given
// in world values, which can be moved: a marker that stands on its point
// and keeps its size whatever the view. It has no bounds, so it never
// changes the view that the other layers set. It is drawn once it has a
// reference point.
class CPlotPolygonLayer : public CPlotLayer {
public:
    // shape: the corners in pixels from the reference point, x to the right
    // and y downwards.
    CPlotPolygonLayer(std::string name, const wxPen& pen, std::vector<wxPoint> shape);
    // Moves the reference point.
    void SetCoordinateBase(double x, double y);
    bool HasCoordinateBase() const { return m_bHasBase; }
    // The reference point (0, 0 until it is moved).
    wxRealPoint GetCoordinateBase() const { return m_oBase; }
    void Draw(const PlotCanvas& canvas) override;

private:
    wxPen m_oPen;
    std::vector<wxPoint> m_aShape;
    bool m_bHasBase = false;
    wxRealPoint m_oBase;
};

class CPlotWindow : public wxWindow {
public:
    CPlotWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~CPlotWindow() override;

    void SetMargins(int top, int right, int bottom, int left);
    const PlotMargins& GetMargins() const { return m_oMargins; }

    // Takes the layer; returns it.
    CPlotLayer* AddLayer(std::unique_ptr<CPlotLayer> layer);
    // Removes and deletes every layer.
    void DelAllLayers();
    CPlotLayer* FindLayer(const std::string& name) const;
    std::size_t CountLayers() const { return m_aLayers.size(); }
    CPlotLayer* GetLayer(std::size_t index) const { return m_aLayers.at(index).get(); }

    // The world rectangle becomes the bounds of the layers; redraws.
    void Fit();
    // The world rectangle becomes the given bounds (those of a layer whose
    // data is still to come); redraws.
    void Fit(const PlotBounds& bounds);
    const CPlotTransform& Transform() const { return m_oTransform; }

    // Draws the background and every layer, for a window of the given size.
    void DrawAll(wxDC& dc, const wxSize& size);

    // Runs tasks of the window's layers' workers on the GUI thread.
    IGuiDispatcher& Dispatcher() { return m_oDispatcher; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void UpdateTransform();

    PlotMargins m_oMargins;
    PlotBounds m_oWorld;
    CPlotTransform m_oTransform;
    // Before the layers, whose workers post to it until they are joined.
    CWindowDispatcher m_oDispatcher{*this};
    std::vector<std::unique_ptr<CPlotLayer>> m_aLayers;
};

#pragma once
// TPolyGraph: the "Edges Graph" window. It draws the polytope's edges, vertex
// numbers and facet numbers (numbered from 1) in the main view's perspective
// into its own white image: what the eye of the main view sees in strong
// colours, the hidden side pale. Created hidden at program start; the main
// window hands it its renderer and lists after every computation (DrawGraph)
// or has it show its notice (ShowMessage), and redraws it after every change
// of the view (DrawAll) while the graph is worth drawing.
//
// The renderer and the lists stay the main window's: the window keeps
// pointers to them from the last DrawGraph and never copies them. The same
// drawing goes onto a printer page through the canvas variant.

#include "core/drawing.h"
#include "core/types.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QPainter;

namespace pc {

class TRenderSurface;
struct PolytopeData;

inline constexpr const char* kGraphNotice = "Graph should be useless: too much faces and vertexes.";

class TPolyGraph : public QWidget {
  public:
    explicit TPolyGraph(QWidget* parent = nullptr);
    ~TPolyGraph() override;

    // Takes the main window's renderer, pane rectangle and lists (shared, not
    // copied), then DrawAll.
    void DrawGraph(TRenderSurface& lrst, const IntRect& lmrc, FacetRList& lfData,
                   const VertDataList& lvData, int32_t llastEdge, const PairArray& ledgesListI,
                   const PairArray& ledgesListR, const Element03Array& ineqs03,
                   const Element03Array& rays03);
    // The same from the document's polytope data.
    void DrawGraph(TRenderSurface& lrst, const IntRect& lmrc, PolytopeData& poly,
                   const Element03Array& ineqs03, const Element03Array& rays03);

    // Draws onto `can` within lmrc (printing): the main pane's rectangle is
    // the renderer's own output rectangle; fonts and pens grow with lmrc's
    // width; the window's image and flags are left alone. The caller fills
    // nothing: the rectangle is filled with the painter's brush.
    void DrawGraph(const TRenderSurface& lrst, QPainter& can, const IntRect& lmrc,
                   const FacetRList& lfData, const VertDataList& lvData, int32_t llastEdge,
                   const PairArray& ledgesListI, const PairArray& ledgesListR,
                   const Element03Array& ineqs03, const Element03Array& rays03) const;
    // The same with the data of the last DrawGraph; false when there is none.
    bool DrawOnCanvas(QPainter& can, const IntRect& lmrc) const;

    // Redraws into the window's image with the data of the last DrawGraph
    // (after a change of the view) and sets the graph flag.
    void DrawAll();

    // "Graph should be useless: too much faces and vertexes."
    void ShowMessage();

    // The main window's thereIsGraph: set by every drawing, read on resizing.
    // Without it the window keeps a flag of its own.
    void SetGraphFlag(bool* flag) { thereIsGraph = flag ? flag : &ownFlag; }
    bool ThereIsGraph() const { return *thereIsGraph; }
    bool ShowsMessage() const { return showsMessage; }
    const QImage& Image() const { return theBm; }
    const IntRect& DrawingRect() const { return pgrc; }

    struct LabelCache;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitImage();

    const TRenderSurface* rst = nullptr; // the main window's renderer
    IntRect mrc{};                       // the main pane's output rectangle
    const FacetRList* fData = nullptr;
    const VertDataList* vData = nullptr;
    int32_t lastEdge = -1;
    const Element03Array* ineqs = nullptr;
    const Element03Array* rays = nullptr;
    const PairArray* edgesListI = nullptr;
    const PairArray* edgesListR = nullptr;
    QImage theBm;   // the window's image, white
    IntRect pgrc{}; // (0, 0, client width, client height)
    bool ownFlag = false;
    bool* thereIsGraph = &ownFlag;
    bool showsMessage = false; // the notice stands in place of a graph
    std::unique_ptr<LabelCache> labels;
};

} // namespace pc

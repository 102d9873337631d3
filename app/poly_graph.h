#pragma once
// TPolyGraph: the "Edges Graph" window. Created hidden at program start and
// shown from View > Edges Graph. After every computation the main window
// either hands it the polytope (DrawGraph) or has it show its notice
// (ShowMessage). The numbered line drawing itself is not written yet: this
// window keeps the interface the main window calls and shows an empty page
// in place of the graph.

#include "core/drawing.h"
#include "core/types.h"

#include <QImage>
#include <QWidget>

namespace pc {

class TRenderSurface;

class TPolyGraph : public QWidget {
  public:
    explicit TPolyGraph(QWidget* parent = nullptr);

    // The main window's renderer, pane rectangle and lists, shared, not copied.
    void DrawGraph(TRenderSurface& lrst, const IntRect& lmrc, FacetRList& lfData,
                   const VertDataList& lvData, int32_t llastEdge, const PairArray& ledgesListI,
                   const PairArray& ledgesListR, const Element03Array& ineqs03,
                   const Element03Array& rays03);

    // "Graph should be useless: too much faces and vertexes."
    void ShowMessage();

    bool ShowsMessage() const { return showsMessage; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FillPage();

    QImage theBm;             // the window's off-screen image, white
    bool showsMessage = false; // the notice stands in place of a graph
};

} // namespace pc

// The Edges Graph window on a cube: colours of the visible and hidden side,
// the scale of the main view, the notice, resizing between its limits.

#include "graph/graph_layout.h"
#include "graph/poly_graph.h"
#include "tests/graph/drawn_cube.h"

#include <QtTest>

using namespace pc;
using namespace pc::test;

namespace {

const QRgb kDarkBlue = qRgb(0, 0, 204);
const QRgb kLightBlue = qRgb(170, 170, 255);

int CountPixels(const QImage& im, QRgb colour) {
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            n += (im.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

class TestGraph : public QObject {
    Q_OBJECT

  private slots:
    void CubeAlongAnAxis() {
        DrawnCube cube;
        QCOMPARE(QString::fromStdString(cube.error), QString());
        cube.LookAlongZ();
        QCOMPARE(QString::fromStdString(cube.error), QString());
        TPolyGraph graph;
        bool thereIsGraph = false;
        graph.SetGraphFlag(&thereIsGraph);
        graph.DrawGraph(cube.rst, cube.rc, cube.poly, cube.result.ineqs, cube.result.rays);
        QVERIFY(thereIsGraph);
        QVERIFY(!graph.ShowsMessage());

        const GraphLayout g =
            LayOutGraph(cube.rst, cube.rc, graph.DrawingRect(), cube.poly.fData, cube.poly.vData,
                        cube.poly.lastEdge, cube.poly.edgesListI, cube.poly.edgesListR);
        QCOMPARE(int(g.edges.size()), 12);
        int front = 0;
        const QImage& im = graph.Image();
        for (const GraphEdge& e : g.edges) {
            QVERIFY(e.drawn);
            front += e.front;
            // The face z = 0 is the one towards the eye: its edges are the front ones.
            const auto [p, q] = cube.poly.edgesListR[e.edge];
            const bool onFrontFace = cube.poly.vData.vv[p][3] == 0 && cube.poly.vData.vv[q][3] == 0;
            QCOMPARE(e.front, onFrontFace);
            // Its middle, up to a pixel of rounding, is in its colour.
            const QRgb want = e.front ? kDarkBlue : kLightBlue;
            bool found = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    found |= im.pixel((e.a.x + e.b.x) / 2 + dx, (e.a.y + e.b.y) / 2 + dy) == want;
            QVERIFY2(found, qPrintable(QString("edge %1").arg(e.edge)));
        }
        QCOMPARE(front, 4);

        QCOMPARE(int(g.vertices.size()), 8);
        for (const GraphLabel& l : g.vertices)
            QCOMPARE(l.strong, cube.poly.vData.vv[l.number - 1][3] == 0);
        QCOMPARE(int(g.facets.size()), 6);
        for (const GraphLabel& l : g.facets) {
            const auto& comps = cube.result.ineqs.ee[l.number - 1].comps;
            const bool zAtLeast0 = comps[3].Sign() > 0 && comps[1].IsZero() && comps[2].IsZero();
            QCOMPARE(l.strong, zAtLeast0);
        }
        // Numbers sit in white boxes over the lines, in their colours.
        QVERIFY(CountPixels(im, qRgb(0, 187, 0)) > 0);
        QVERIFY(CountPixels(im, qRgb(119, 255, 119)) > 0);
        QVERIFY(CountPixels(im, qRgb(255, 170, 170)) > 0);
    }

    void MainViewScaledIntoTheUpperLeftSquare() {
        DrawnCube cube;
        TPolyGraph graph;
        QCOMPARE(graph.size(), QSize(724, 565));
        graph.DrawGraph(cube.rst, cube.rc, cube.poly, cube.result.ineqs, cube.result.rays);
        // The box centre is at the pane's centre (248, 248); k = 0.95·565/496.
        const Matrix0303 G = GraphMatrix(cube.rst, cube.rc, graph.DrawingRect());
        const double k = 0.95 * 565 / 496;
        for (int i = 0; i <= cube.poly.vData.last; ++i) {
            IntPoint onPane, onGraph;
            QVERIFY(cube.rst.ProjectRay(cube.poly.vData.vv[i], onPane));
            QVERIFY(ProjectToPoint(G, cube.poly.vData.vv[i], onGraph));
            QVERIFY(std::abs(onGraph.x - k * onPane.x) <= 1.5);
            QVERIFY(std::abs(onGraph.y - k * onPane.y) <= 1.5);
        }
        IntPoint centre;
        QVERIFY(ProjectAffineToPoint(
            G, {cube.rst.cubeCtr[1], cube.rst.cubeCtr[2], cube.rst.cubeCtr[3]}, centre));
        QCOMPARE(centre.x, 268);
        QCOMPARE(centre.y, 268);
        QCOMPARE(GraphWindowFontSize(graph.DrawingRect()), 9);
    }

    void NoticeInPlaceOfTheGraph() {
        DrawnCube cube;
        TPolyGraph graph;
        graph.DrawGraph(cube.rst, cube.rc, cube.poly, cube.result.ineqs, cube.result.rays);
        QVERIFY(CountPixels(graph.Image(), kLightBlue) > 0);
        // A result with more than 50 facets or rays: the window is told to show its notice.
        graph.ShowMessage();
        QVERIFY(graph.ShowsMessage());
        const QImage& im = graph.Image();
        QCOMPARE(CountPixels(im, kLightBlue) + CountPixels(im, kDarkBlue), 0);
        int left = im.width(), top = im.height(), bottom = -1;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (qGray(im.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QVERIFY(left >= 30 && left <= 33);
        QVERIFY(top >= 565 / 2 && bottom < 565 / 2 + 30);

        // The notice survives a resize.
        graph.show();
        graph.resize(500, 400);
        QCoreApplication::processEvents();
        QCOMPARE(graph.Image().size(), QSize(500, 400));
        QVERIFY(graph.ShowsMessage());
        QVERIFY(CountPixels(graph.Image(), qRgb(0, 0, 0)) > 0);
    }

    void ResizingBetweenItsLimitsRedraws() {
        DrawnCube cube;
        TPolyGraph graph;
        bool thereIsGraph = false;
        graph.SetGraphFlag(&thereIsGraph);
        graph.show();
        graph.DrawGraph(cube.rst, cube.rc, cube.poly, cube.result.ineqs, cube.result.rays);
        const struct {
            QSize asked, got;
        } cases[] = {
            {{200, 250}, {300, 300}}, {{1200, 1500}, {1000, 1000}}, {{640, 480}, {640, 480}}};
        for (const auto& c : cases) {
            graph.resize(c.asked);
            QCoreApplication::processEvents();
            QCOMPARE(graph.size(), c.got);
            QCOMPARE(graph.Image().size(), c.got);
            QVERIFY(CountPixels(graph.Image(), kLightBlue) > 0);
        }
        // A new input was read: the next resize leaves the window blank.
        thereIsGraph = false;
        graph.resize(700, 700);
        QCoreApplication::processEvents();
        QCOMPARE(CountPixels(graph.Image(), qRgb(255, 255, 255)), 700 * 700);
    }
};

QTEST_MAIN(TestGraph)
#include "test_graph.moc"

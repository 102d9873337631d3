// Printing into PDF files: the page geometry, the drawing centred in its grey
// frame (checked on the page as pdftoppm renders it), the screen view
// restored afterwards, the graph within its margins, and the refusals.

#include "app/print/print.h"
#include "graph/graph_layout.h"
#include "graph/poly_graph.h"
#include "tests/graph/drawn_cube.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace pc;
using namespace pc::test;

namespace {

constexpr int kDpi = 50; // of the rendered pages

bool NearWhite(QRgb c) {
    return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
}

// The page as pdftoppm renders it at kDpi, without anti-aliasing so that the
// thin frame stays a line of full pixels.
QImage RenderPage(const QString& pdf, const QString& stem) {
    const QStringList args = {"-r",   QString::number(kDpi), "-aa", "no", "-aaVector", "no",
                              "-png", "-singlefile",         pdf,   stem};
    if (QProcess::execute(PDFTOPPM, args) != 0) return {};
    return QImage(stem + ".png");
}

// The paintable area of the printer on the rendered page.
QRectF PaintArea(const QPrinter& printer) {
    const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
    const double s = double(kDpi) / printer.resolution();
    return QRectF(r.left() * s, r.top() * s, r.width() * s, r.height() * s);
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

  private slots:
    void PageGeometry() {
        // An A4 page at 600 dots per inch.
        const IntRect r = PolyhedronPrintRect(4960, 7016);
        QCOMPARE((QList<int>{r.left, r.top, r.right, r.bottom}),
                 (QList<int>{248, 1276, 4712, 5740}));
        const IntRect f = PolyhedronFrameRect(r);
        QCOMPARE((QList<int>{f.left, f.top, f.right, f.bottom}),
                 (QList<int>{238, 1266, 4722, 5750}));
        const IntRect g = GraphPrintRect(4960, 7016);
        QCOMPARE((QList<int>{g.left, g.top, g.right, g.bottom}),
                 (QList<int>{124, 124, 4836, 6892}));
        QCOMPARE(GraphPrintFontSize(g), 18);
        QCOMPARE(GraphPrintPenWidth(g), 6);
        // Landscape-shaped areas take the shorter side as well.
        const IntRect w = PolyhedronPrintRect(1000, 500);
        QCOMPARE((QList<int>{w.left, w.top, w.right, w.bottom}), (QList<int>{275, 25, 725, 475}));
    }

    void DrawingCentredInItsFrameAndScreenRestored() {
        QVERIFY2(QFileInfo(PDFTOPPM).isExecutable(),
                 "pdftoppm is missing: tools/install-deps.sh installs it");
        DrawnCube cube;
        QCOMPARE(QString::fromStdString(cube.error), QString());
        cube.rst.MoveSurface({200, 200}, {230, 215}, {}); // a view of the user's own
        const Matrix0303 md = cube.rst.Md, mc = cube.rst.Mc;
        const auto screen = cube.Pane();

        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        UsePdfFile(printer, dir.filePath("polyhedron.pdf"));
        QCOMPARE(QString::fromStdString(PrintPolyhedron(printer, cube.rst, cube.bm, cube.rc)),
                 QString());

        // The screen shows the same view again.
        QCOMPARE(cube.rst.rc.right, 496);
        QCOMPARE(cube.rst.bm, &cube.bm);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                QVERIFY(std::abs(cube.rst.Md[i][j] - md[i][j]) <= 1e-9 * (1 + std::abs(md[i][j])));
                QCOMPARE(cube.rst.Mc[i][j], mc[i][j]);
            }
        const auto again = cube.Pane();
        int differ = 0;
        for (size_t i = 0; i < screen.size(); ++i)
            differ += screen[i] != again[i];
        QVERIFY(differ < 50);

        const QImage page = RenderPage(dir.filePath("polyhedron.pdf"), dir.filePath("polyhedron"));
        QVERIFY(!page.isNull());
        const QRectF area = PaintArea(printer);
        const int midY = int(area.center().y()), midX = int(area.center().x());
        // The frame: the first marks from each side along the middle row and column.
        int left = 0, right = page.width() - 1, top = 0, bottom = page.height() - 1;
        while (left < page.width() && NearWhite(page.pixel(left, midY)))
            ++left;
        while (right > 0 && NearWhite(page.pixel(right, midY)))
            --right;
        while (top < page.height() && NearWhite(page.pixel(midX, top)))
            ++top;
        while (bottom > 0 && NearWhite(page.pixel(midX, bottom)))
            --bottom;
        const QColor frameColour = page.pixel(left, midY);
        QVERIFY(std::abs(frameColour.red() - 128) < 30 && frameColour.red() == frameColour.blue());
        const double side = 0.9 * std::min(area.width(), area.height()) + 20.0 * kDpi / 600;
        QVERIFY(std::abs((right - left) - side) <= 2);
        QVERIFY(std::abs((bottom - top) - side) <= 2);
        QVERIFY(std::abs((left + right) / 2.0 - area.center().x()) <= 1.5);
        QVERIFY(std::abs((top + bottom) / 2.0 - area.center().y()) <= 1.5);

        // The drawing: everything that is not white inside the frame.
        int dl = page.width(), dr = -1, dt = page.height(), db = -1;
        for (int y = top + 2; y < bottom - 1; ++y)
            for (int x = left + 2; x < right - 1; ++x)
                if (!NearWhite(page.pixel(x, y))) {
                    dl = std::min(dl, x);
                    dr = std::max(dr, x);
                    dt = std::min(dt, y);
                    db = std::max(db, y);
                }
        QVERIFY(dr > dl && db > dt);
        QVERIFY((dr - dl) > side / 3); // a picture, not a speck
        const double slack = 0.06 * side;
        QVERIFY(std::abs((dl + dr) / 2.0 - (left + right) / 2.0) < slack);
        QVERIFY(std::abs((dt + db) / 2.0 - (top + bottom) / 2.0) < slack);
    }

    void GraphWithinItsMargins() {
        DrawnCube cube;
        TPolyGraph graph;
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        UsePdfFile(printer, dir.filePath("graph.pdf"));
        QCOMPARE(QString::fromStdString(PrintPolyhedronGraph(printer, graph)),
                 QString(kMustDrawGraphYet));
        QVERIFY(!QFile::exists(dir.filePath("graph.pdf")));

        graph.DrawGraph(cube.rst, cube.rc, cube.poly, cube.result.ineqs, cube.result.rays);
        QCOMPARE(QString::fromStdString(PrintPolyhedronGraph(printer, graph)), QString());
        const QImage page = RenderPage(dir.filePath("graph.pdf"), dir.filePath("graph"));
        QVERIFY(!page.isNull());
        const QRectF area = PaintArea(printer);
        const double m = area.width() / 40;
        int blue = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb c = page.pixel(x, y);
                if (NearWhite(c)) continue;
                QVERIFY2(x >= area.left() + m - 1 && x <= area.right() - m + 1 &&
                             y >= area.top() + m - 1 && y <= area.bottom() - m + 1,
                         qPrintable(QString("mark at %1, %2 outside the margins").arg(x).arg(y)));
                blue += qBlue(c) > 150 && qRed(c) < 100;
            }
        QVERIFY(blue > 100);
    }

    void UnwritableFileIsAnErrorAndTheScreenComesBack() {
        DrawnCube cube;
        const auto screen = cube.Pane();
        QPrinter printer(QPrinter::HighResolution);
        UsePdfFile(printer, "/nonexistent-folder/polyhedron.pdf");
        const QString error =
            QString::fromStdString(PrintPolyhedron(printer, cube.rst, cube.bm, cube.rc));
        QVERIFY(error.startsWith("Could not write the PDF file"));
        QCOMPARE(cube.rst.rc.right, 496);
        QCOMPARE(cube.bm.fillColor, 0xFF000000u);
        const auto again = cube.Pane();
        int differ = 0;
        for (size_t i = 0; i < screen.size(); ++i)
            differ += screen[i] != again[i];
        QVERIFY(differ < 50);
    }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"

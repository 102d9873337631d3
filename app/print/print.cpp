#include "app/print/print.h"

#include "graph/poly_graph.h"
#include "render/bitmap32.h"
#include "render/render_surface.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace pc {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

QRect ToQRect(const IntRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// How many times the pages are drawn: a printer that makes its copies itself
// gets each page once.
int CopiesToDraw(const QPrinter& printer) {
    const int n = printer.copyCount();
    return n > 1 && printer.supportsMultipleCopies() ? 1 : n;
}

std::string StartFailure(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return "Could not write the PDF file " + printer.outputFileName().toStdString();
    return "The printer " + printer.printerName().toStdString() + " could not start the document";
}

std::string EndFailure(const QPrinter& printer) {
    if (printer.printerState() == QPrinter::Aborted) return "Printing was cancelled";
    if (printer.printerState() == QPrinter::Error) return "The printer reported an error";
    return "";
}

// Copies the rendered square of b (not the renderer's spare rows and
// columns) stretched into r.
void PrintBitmap(QPainter& p, const IntRect& r, const Bitmap32& b, int size) {
    const QImage image(reinterpret_cast<const uchar*>(b.pixels.data()), size, size,
                       b.BytesPerLine(), QImage::Format_RGB32);
    p.drawImage(ToQRect(r), image);
}

// Ends the print document in every case, also when drawing threw.
class PrintDocument {
  public:
    explicit PrintDocument(QPrinter& printer) : printer_(printer) {
        ok_ = painter_.begin(&printer_);
    }
    ~PrintDocument() {
        if (painter_.isActive()) painter_.end();
    }
    bool Started() const { return ok_; }
    QPainter& Painter() { return painter_; }
    std::string End() {
        if (painter_.isActive()) painter_.end();
        return EndFailure(printer_);
    }

  private:
    QPrinter& printer_;
    QPainter painter_;
    bool ok_ = false;
};

} // namespace

IntRect PolyhedronPrintRect(int W, int H) {
    const int a = std::min(H * 9 / 10, W * 9 / 10);
    const int left = (W - a) / 2, top = (H - a) / 2;
    return {left, top, left + a, top + a};
}

IntRect PolyhedronFrameRect(const IntRect& r) {
    return {r.left - 10, r.top - 10, r.right + 10, r.bottom + 10};
}

IntRect GraphPrintRect(int W, int H) {
    const int m = W / 40;
    return {m, m, W - m, H - m};
}

bool SystemHasPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

void UsePdfFile(QPrinter& printer, const QString& fileName) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // The page of 600 dots per inch on which the pens and fonts are measured.
    printer.setResolution(600);
}

std::string PrintPolyhedron(QPrinter& printer, TRenderSurface& rst, Bitmap32& bm,
                            const IntRect& rc) {
    std::string error;
    Bitmap32 bmPrinting;
    try {
        bmPrinting.fillColor = kWhite;
        bmPrinting.SetSize(kPrintImageSize, kPrintImageSize);
        rst.bm = &bmPrinting;
        error = rst.ChangeOutputRect({0, 0, kPrintImageSize, kPrintImageSize});
        printer.setPageOrientation(QPageLayout::Portrait);
        const int n = CopiesToDraw(printer);
        if (error.empty() && n > 0) {
            const IntRect printRct = PolyhedronPrintRect(printer.width(), printer.height());
            const IntRect f = PolyhedronFrameRect(printRct);
            PrintDocument doc(printer);
            if (!doc.Started()) {
                error = StartFailure(printer);
            } else {
                QPainter& p = doc.Painter();
                p.setBrush(Qt::white);
                p.setPen(QPen(QColor(128, 128, 128), 2));
                const QPoint frame[5] = {{f.left, f.top},
                                         {f.right, f.top},
                                         {f.right, f.bottom},
                                         {f.left, f.bottom},
                                         {f.left, f.top}};
                for (int copy = 1; copy <= n && error.empty(); ++copy) {
                    PrintBitmap(p, printRct, bmPrinting, kPrintImageSize);
                    p.drawPolyline(frame, 5);
                    if (copy < n && !printer.newPage())
                        error = "The printer could not start a new page";
                }
                const std::string ended = doc.End();
                if (error.empty()) error = ended;
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The screen image again, whatever happened.
    bm.fillColor = kBlack;
    rst.bm = &bm;
    const std::string restored = rst.ChangeOutputRect(rc);
    return error.empty() ? restored : error;
}

std::string PrintPolyhedronGraph(QPrinter& printer, const TPolyGraph& graph) {
    if (!graph.ThereIsGraph()) return kMustDrawGraphYet;
    printer.setPageOrientation(QPageLayout::Portrait);
    const int n = CopiesToDraw(printer);
    if (n <= 0) return "";
    try {
        const IntRect printRct = GraphPrintRect(printer.width(), printer.height());
        PrintDocument doc(printer);
        if (!doc.Started()) return StartFailure(printer);
        QPainter& p = doc.Painter();
        p.setBrush(Qt::white);
        std::string error;
        for (int copy = 1; copy <= n && error.empty(); ++copy) {
            if (!graph.DrawOnCanvas(p, printRct)) error = kMustDrawGraphYet;
            if (copy < n && error.empty() && !printer.newPage())
                error = "The printer could not start a new page";
        }
        const std::string ended = doc.End();
        return error.empty() ? ended : error;
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace pc

// polycone-cli's outputs, composed from the computed cone.

#include "cli/composing.h"

#include "cli/messages.h"
#include "core/failure.h"
#include "model/extraction.h"
#include "render/bitmap32.h"
#include "render/png_file.h"
#include "render/render_surface.h"
#include "report/after_computing.h"
#include "report/hyperbolic_text.h"
#include "report/json_text.h"
#include "report/mesh_file.h"
#include "report/report.h"

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pc {

namespace {

// The picture of --png as PNG bytes.
void ComposePicture(const PolytopeData& poly, const TOptions& o, TOutputs& out) {
    Bitmap32 image;
    const std::string msg =
        RenderInitialView(poly.vData, poly.trData, poly.fData, o.size, o.cube, image);
    if (!msg.empty()) throw Failure{o.png + ": " + msg};
    if (!EncodePng(image, out.png)) throw Failure{o.png + ": could not encode the picture as PNG"};
}

std::string DimensionsText(int n, int d, int pDim) {
    return "linearity space of dimension " + std::to_string(n - 1 - d) +
           " and a linear span of dimension " + std::to_string(pDim + 1);
}

// A solved linear program as JSON: the numbers as strings of integers or
// fractions p/q.
std::string LinearProgramJson(const TLpSolution& s, bool maximize) {
    std::string out = std::string("{\"objective\": \"") + (maximize ? "maximize" : "minimize") +
                      "\", \"status\": \"" + LpStatusName(s.status) + "\"";
    if (s.status == TLpStatus::Optimal) {
        out += ", \"value\": \"" + FractionText(s.value, s.valueScale) + "\", \"vertex\": [";
        for (std::size_t k = 0; k < s.vertex.size(); ++k)
            out += (k == 0 ? "\"" : ", \"") + FractionText(s.vertex[k], s.vertexScale) + "\"";
        out += "]";
    }
    return out + "}";
}

template <int N> TJsonExtras JsonExtras(const PolytopeData* poly, const TComputed<N>& c) {
    TJsonExtras x;
    x.hyperbolic = c.hyperbolicJson;
    if (c.optimum) x.linearProgram = LinearProgramJson(*c.optimum, c.maximize);
    if (poly) {
        x.edgeRays = &poly->edgesListR;
        x.edgeFacets = &poly->edgesListI;
        x.lastEdge = poly->lastEdge;
    }
    return x;
}

std::string WriteMeshOf(const ConeResult03& r, TOutputFormat format, const std::string& path) {
    try {
        return WriteMesh(r, format == TOutputFormat::Off   ? TMeshFormat::Off
                            : format == TOutputFormat::Obj ? TMeshFormat::Obj
                                                           : TMeshFormat::Stl);
    } catch (const TPolyError& e) {
        throw Failure{path + ": " + e.what()};
    }
}

} // namespace

template <int N>
TOutputs ComposeOutputs(TComputed<N>& c, const TOptions& o, const std::string& path,
                        std::vector<std::string>& notes) {
    ConeResult<N>& r = c.result;
    const bool report = o.format == TOutputFormat::Report;
    const bool json = o.format == TOutputFormat::Json;
    const bool mesh = IsMesh(o.format);
    const bool png = !o.png.empty();
    if ((png || mesh) && (N != 4 || !r.PointedFullDimensional())) {
        std::string what = "a cone of R^3";
        if constexpr (N == 4) {
            const ConeShape<4> shape = ShapeOf<4>(r);
            what = "a cone with a " + DimensionsText(4, shape.d, shape.pDim);
        }
        const std::string does = png ? std::string("--png draws")
                                     : "--format " + std::string(NameOf(o.format)) + " writes";
        throw Failure{path + ": " + does + " only a pointed cone spanning R^4, not " + what};
    }
    PolytopeData poly;
    AfterComputingOutput after;
    std::optional<std::mt19937> rng;
    if (o.seed) rng.emplace(*o.seed);
    try {
        after = AfterComputing<N>(r, poly,
                                  {.polytope = png || json || mesh,
                                   .drawing = png,
                                   .report = report,
                                   .editor = false,
                                   // A text file: LF line ends, the last line ended too (the
                                   // window's text stops right after its last character).
                                   .reportLayout = {.lf = true, .lastLineEnded = true},
                                   .keepIncidenceSets = !report},
                                  rng ? &*rng : nullptr);
    } catch (const TPolyError& e) {
        throw Failure{path + ": " + e.what()};
    }
    // The window still shows what it can; a command line must not pass a
    // failed picture or edge list off as a success.
    if (const char* failure = after.FirstFailure(png, report || json || mesh))
        throw Failure{path + ": " + failure};
    TOutputs out;
    if (json) out.text = WriteJson<N>(r, JsonExtras<N>(after.extracted ? &poly : nullptr, c));
    if constexpr (N == 4)
        if (mesh) out.text = WriteMeshOf(r, o.format, path);
    if (report) {
        out.text = std::move(after.report.text);
        AppendHyperbolicSection(out.text, c.hyperbolicReport);
        if (!after.report.status.empty()) notes.push_back(after.report.status);
    }
    if (png) ComposePicture(poly, o, out);
    if (c.optimum) out.answers.push_back(LpAnswerText(*c.optimum, c.maximize));
    if (r.words >= 0) notes.push_back("total hyperplanes: " + std::to_string(r.words));
    if (c.grownLength > 0) notes.push_back("word length reached: " + std::to_string(c.grownLength));
    if (r.distinctPoints >= 0)
        notes.push_back((r.distinctElements ? "distinct elements: " : "distinct points: ") +
                        std::to_string(r.distinctPoints));
    if (c.cddParts) {
        // The result goes with the writer, which runs when the text is delivered.
        auto kept = std::make_shared<const ConeResult<N>>(std::move(r));
        out.compose = [kept, convention = c.convention, parts = *c.cddParts](TTextSink& s) {
            PutCddText<N>(s, *kept, convention, parts);
        };
    }
    return out;
}

template TOutputs ComposeOutputs<4>(TComputed<4>&, const TOptions&, const std::string&,
                                    std::vector<std::string>&);
template TOutputs ComposeOutputs<3>(TComputed<3>&, const TOptions&, const std::string&,
                                    std::vector<std::string>&);

} // namespace pc

#include "render/render_surface.h"

#include "core/utilities.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace pc {

namespace {

const char* const kDataMissing = "Data missing";
const char* const kBadData = "Inconsistent drawing data";
const char* const kBadRect = "Invalid output rectangle";
const char* const kNoImage = "No image to draw into";

constexpr double kThreshold = 1e-9; // twice the projected area below which nothing is drawn
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kBoxGrey = 0x44888888u; // 136 in each channel, top byte 0x44

Vector3 Sub(const Vector3& a, const Vector3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vector3 Add(const Vector3& a, const Vector3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vector3 Scale(double s, const Vector3& a) {
    return {s * a[0], s * a[1], s * a[2]};
}
Vector3 Row3(const Matrix0303& m, int i) {
    return {m[i][1], m[i][2], m[i][3]};
}

uint32_t ScaleChannels(uint32_t c, double factor) {
    uint32_t r = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long v = Nearest(((c >> shift) & 0xFF) * factor);
        r |= static_cast<uint32_t>(std::clamp(v, 0L, 255L)) << shift;
    }
    return r;
}

uint32_t Complement(uint32_t c) {
    return ~c & 0x00FFFFFFu;
}

bool Finite(const Vector3& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// True when the depth 1/z is certainly not below the buffered depth d, decided
// without the division: z·d is exact up to a relative 2^-53, so a product
// below 1 − 1e-9 means d < fl(1/z). Pixels behind the surface drawn so far
// (about half of all, the polytope's far side) skip the division; the others
// take the exact comparison.
inline bool ClearlyBehind(double z, double d) {
    return z * d < 1 - 1e-9 && z > 0;
}

// Scan conversion shared by the facets and the box faces. The corners are
// (screen X, screen Y, inverse depth); span(y, x0, x1, rowZ, zx, xt) is called
// for every row y with the inclusive column range x0..x1 that the triangle
// covers, clipped to 0..wMinus1 × 0..hMinus1; the inverse depth at column x of
// that row is rowZ + zx·(x − xt). Rows and columns take every pixel centre on
// or inside the edges (ceil on the left and top, floor on the right and
// bottom), so a centre on an edge shared by two triangles is offered to both;
// within one triangle every row is offered once, also the row through the
// middle corner, so that a translucent face is never blended twice over itself.
template <class Span>
void ScanTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int wMinus1, int hMinus1,
                  Span&& span) {
    // Order by Y; equal Y keep their order.
    const Vector3* o0 = &a;
    const Vector3* o1 = &b;
    if ((*o0)[1] > (*o1)[1]) std::swap(o0, o1);
    const Vector3 *T, *M, *B;
    if ((*o0)[1] > c[1]) {
        T = &c, M = o0, B = o1;
    } else if ((*o1)[1] > c[1]) {
        T = o0, M = &c, B = o1;
    } else {
        T = o0, M = o1, B = &c;
    }
    const double xt = (*T)[0], yt = (*T)[1], zt = (*T)[2];
    const double xm = (*M)[0], ym = (*M)[1], zm = (*M)[2];
    const double xb = (*B)[0], yb = (*B)[1], zb = (*B)[2];
    if (!(yt < yb)) return;
    const double D = (xm - xt) * (yb - yt) - (ym - yt) * (xb - xt);
    if (!(std::fabs(D) >= kThreshold)) return;
    const double D2 = xt * (yb - ym) + xm * (yt - yb) + xb * (ym - yt);
    if (!(std::fabs(D2) >= kThreshold)) return;
    // The inverse depth is affine in screen space.
    const double zx = (zt * (yb - ym) + zm * (yt - yb) + zb * (ym - yt)) / D2;
    const double zy = -(zt * (xb - xm) + zm * (xt - xb) + zb * (xm - xt)) / D2;

    auto row = [&](int y, double e1, double e2) {
        const double xs = std::max(0.0, std::ceil(std::min(e1, e2)));
        const double xe = std::min(std::floor(std::max(e1, e2)), static_cast<double>(wMinus1));
        if (!(xs <= xe)) return;
        span(y, static_cast<int>(xs), static_cast<int>(xe), zt + zy * (y - yt), zx, xt);
    };
    const double hLast = static_cast<double>(hMinus1);
    double nextRow = 0; // a row on the middle corner's level belongs to the upper part only
    if (ym > yt) {
        const double ys = std::max(0.0, std::ceil(yt)), ye = std::min(std::floor(ym), hLast);
        if (ys <= ye) {
            for (int y = static_cast<int>(ys); y <= static_cast<int>(ye); ++y)
                row(y, xt + (y - yt) * (xb - xt) / (yb - yt),
                    xt + (y - yt) * (xm - xt) / (ym - yt));
            nextRow = ye + 1;
        }
    }
    if (yb > ym) {
        const double ys = std::max(nextRow, std::ceil(ym)), ye = std::min(std::floor(yb), hLast);
        if (ys <= ye)
            for (int y = static_cast<int>(ys); y <= static_cast<int>(ye); ++y)
                row(y, xt + (y - yt) * (xb - xt) / (yb - yt),
                    xm + (y - ym) * (xm - xb) / (ym - yb));
    }
}

} // namespace

// ---- depth buffer ----------------------------------------------------------------------------

void DataBuffer::Grow(int cols, int rows) {
    if (cols <= cols_ && rows <= rows_) return;
    cols_ = std::max(cols, cols_);
    rows_ = std::max(rows, rows_);
    const size_t n = static_cast<size_t>(cols_) * rows_;
    d_.assign(n, kEmptyDepth);
    trIndex_.assign(n, -1);
}

void DataBuffer::Clear(int cols, int rows) {
    cols = std::min(cols, cols_);
    rows = std::min(rows, rows_);
    if (cols <= 0) return;
    for (int y = 0; y < rows; ++y) {
        std::fill_n(DepthRow(y), cols, kEmptyDepth);
        std::fill_n(TrIndexRow(y), cols, -1);
    }
}

// ---- camera and device ------------------------------------------------------------------------

void TRenderSurface::ComputeBoundingBox() {
    for (int k = 1; k <= 3; ++k) {
        minCorner[k] = 1e200;
        maxCorner[k] = -1e200;
    }
    for (int i = 0; i <= lastV; ++i) {
        const Vector03& v = vData->vv[i];
        for (int k = 1; k <= 3; ++k) {
            minCorner[k] = std::min(minCorner[k], v[k]);
            maxCorner[k] = std::max(maxCorner[k], v[k]);
        }
    }
    double a = 1e-6;
    for (int k = 1; k <= 3; ++k)
        a = std::max(a, maxCorner[k] - minCorner[k]);
    // A flat or degenerate polytope still gets a box of some thickness.
    for (int k = 1; k <= 3; ++k)
        if (maxCorner[k] - minCorner[k] < a / 100) {
            minCorner[k] -= a / 10;
            maxCorner[k] += a / 10;
        }
    cubeCtr[0] = 1;
    for (int k = 1; k <= 3; ++k) {
        cubeEdges[k - 1] = maxCorner[k] - minCorner[k];
        cubeCtr[k] = (minCorner[k] + maxCorner[k]) / 2;
    }
    span3D = Norm3(cubeEdges);
}

void TRenderSurface::SetCameraColumn() {
    for (int i = 1; i <= 3; ++i)
        Mc[i][0] = -ScalarProd3(camera, Row3(Mc, i));
}

void TRenderSurface::PlaceLight() {
    // Beside the eye, up and to the left of the line of sight on the screen.
    focus = Sub(camera, Scale(dTarget, Add(Row3(Mc, 1), Row3(Mc, 2))));
}

void TRenderSurface::SetInitialStudy() {
    dTarget = 4 * span3D;
    const double s5 = std::sqrt(5.0), s14 = std::sqrt(14.0), s70 = std::sqrt(70.0);
    const Vector3 r[3] = {
        {2 / s5, -1 / s5, 0}, {-1 / s14, -2 / s14, -3 / s14}, {3 / s70, 6 / s70, -5 / s70}};
    Mc = {};
    Mc[0][0] = 1;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            Mc[i][j] = r[i - 1][j - 1];
    const Vector3 ctr = {cubeCtr[1], cubeCtr[2], cubeCtr[3]};
    camera = Sub(ctr, Scale(dTarget, r[2]));
    SetCameraColumn();
    PlaceLight();
}

void TRenderSurface::SetDeviceMatrix() {
    double minU = 2147483647, minV = 2147483647, maxU = -2147483647, maxV = -2147483647;
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            for (int k = 0; k <= 1; ++k) {
                const Vector03 p = {1, minCorner[1] + i * cubeEdges[0],
                                    minCorner[2] + j * cubeEdges[1],
                                    minCorner[3] + k * cubeEdges[2]};
                const Vector03 q = MatVect0303(Mc, p);
                minU = std::min(minU, q[1] / q[3]);
                maxU = std::max(maxU, q[1] / q[3]);
                minV = std::min(minV, q[2] / q[3]);
                maxV = std::max(maxV, q[2] / q[3]);
            }
    s0 = std::min((rc.bottom - rc.top) / (maxV - minV), (rc.right - rc.left) / (maxU - minU));
    Md = {};
    Md[0][0] = 1;
    Md[1][1] = s0;
    Md[1][3] = (rc.left + rc.right) / 2.0;
    Md[2][2] = s0;
    Md[2][3] = (rc.top + rc.bottom) / 2.0;
    Md[3][3] = 1;
}

void TRenderSurface::UpdateProduct() {
    Mm = MatMul0303(Md, Mc);
}

void TRenderSurface::InitialView() {
    SetInitialStudy();
    SetDeviceMatrix();
    UpdateProduct();
}

std::string ViewTurnRefusal(const TViewTurn& view) {
    const auto& r = view.rotation;
    for (const Vector3& row : r)
        for (double x : row)
            if (!std::isfinite(x)) return "the rotation has an entry that is no finite number";
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(ScalarProd3(r[i], r[j]) - (i == j)) > 1e-9)
                return "the rotation is not orthogonal: row " + std::to_string(i + 1) + " · row " +
                       std::to_string(j + 1) + " is not " + (i == j ? "1" : "0");
    const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                       r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                       r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    if (det < 0)
        return "the rotation has determinant -1: a reflection, which turns the picture "
               "inside out";
    if (!(view.zoom >= kMinViewZoom && view.zoom <= kMaxViewZoom))
        return "the zoom is a number from 0.01 to 100";
    return "";
}

std::string TRenderSurface::ShowTurnedView(const TViewTurn& view) {
    drawn = false;
    try {
        std::string msg = ViewTurnRefusal(view);
        if (msg.empty()) msg = CheckData();
        if (msg.empty()) msg = CheckTarget();
        if (!msg.empty()) return msg;
        SetInitialStudy();
        // Turning the scene by R about the centre c is turning the camera by
        // R^T about it: its axes r_i become R^T·r_i, the eye c + R^T·(eye − c).
        const auto& R = view.rotation;
        auto back = [&](const Vector3& x) {
            Vector3 y{};
            for (int j = 0; j < 3; ++j)
                y[j] = R[0][j] * x[0] + R[1][j] * x[1] + R[2][j] * x[2];
            return y;
        };
        TurnCamera(back);
        SetDeviceMatrix();
        Md[1][1] *= view.zoom;
        Md[2][2] *= view.zoom;
        UpdateProduct();
        msg = DrawScene(drawAlsoCube);
        if (!msg.empty()) return msg;
        drawn = true;
        return "";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Drawing failed";
    }
}

// ---- projections
// ----------------------------------------------------------------------------------

bool TRenderSurface::ProjectRay(const Vector03& x, IntPoint& p) const {
    const Vector03 r = MatVect0303(Mm, x);
    if (r[3] == 0) return false;
    const double X = r[1] / r[3], Y = r[2] / r[3];
    // Far-away points are kept in range so the integer conversion cannot overflow.
    p = {static_cast<int>(Nearest(std::isfinite(X) ? std::clamp(X, -1e9, 1e9) : 0)),
         static_cast<int>(Nearest(std::isfinite(Y) ? std::clamp(Y, -1e9, 1e9) : 0))};
    return true;
}

bool TRenderSurface::ProjectRay(const Vector03& x, Vector3& p) const {
    const Vector03 r = MatVect0303(Mm, x);
    if (!(r[3] > 0)) return false;
    p = {r[1] / r[3], r[2] / r[3], r[3] / r[0]};
    return true;
}

Vector2 TRenderSurface::ProjectToPaneRealAndDepth(const Vector03& x, double& d) const {
    const Vector03 r = MatVect0303(Mm, x);
    d = r[3] / r[0];
    return {r[1] / r[3], r[2] / r[3]};
}

Vector3 TRenderSurface::ProjectToPaneRealAndInv(const Vector3& x) const {
    const Vector03 r = MatVect0303(Mm, {1, x[0], x[1], x[2]});
    return {r[1] / r[3], r[2] / r[3], r[0] / r[3]};
}

bool TRenderSurface::Facing(const Vector3& wp, const Vector3& nor, const Vector3& a) {
    return ScalarProd3(Sub(a, wp), nor) > 0;
}

// ---- drawing
// ----------------------------------------------------------------------------------------

std::string TRenderSurface::CheckData() const {
    if (!vData || !trData || !fData || lastV < 0 || lastT < 0 || lastF < 0) return kDataMissing;
    if (static_cast<size_t>(lastV) >= vData->vv.size() ||
        static_cast<size_t>(lastT) >= trData->tt.size() ||
        static_cast<size_t>(lastF) >= fData->ff.size())
        return kBadData;
    for (int t = 0; t <= lastT; ++t) {
        const Triangle& tr = trData->tt[t];
        if (tr.facet < 0 || tr.facet > lastF) return kBadData;
        for (int32_t p : tr.pts)
            if (p < 0 || p > lastV) return kBadData;
    }
    return "";
}

std::string TRenderSurface::CheckTarget() const {
    if (!bm) return kNoImage;
    if (rc.left != 0 || rc.top != 0 || rc.right <= 0 || rc.bottom <= 0) return kBadRect;
    return "";
}

void TRenderSurface::ResizeBuffers() {
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (bm->height < h + 2 || bm->width < w + 2)
        bm->SetSize(std::max(bm->width, w + 2), std::max(bm->height, h + 2));
    dBuffer.Grow(w + 2, h + 2);
}

void TRenderSurface::ClearDepthBuffer() {
    dBuffer.Clear(rc.right + 2, rc.bottom + 2);
}

void TRenderSurface::ShadeFacet(FacetR& f) const {
    const Vector3 V = Sub(camera, f.bar), L = Sub(focus, f.bar);
    const double nv = Norm3(V), nl = Norm3(L);
    const double cv = nv > 0 ? ScalarProd3(V, f.normal) / nv : 0;
    const double cl = nl > 0 ? ScalarProd3(L, f.normal) / nl : 0;
    const double e = 2 * cl * cv;
    double h = 0;
    if (e > 0) {
        // Cosine between the light reflected in the facet and the direction
        // to the eye, mapped from [-1, 1] to [0, 1].
        const double t = (e - ScalarProd3(L, V) / (nv * nl) + 1) / 2;
        h = std::fabs(cl) * (0.7 * t * t + 0.3 * (std::fabs(cv) + 1)) / 2;
    }
    double factor = 1 + std::min(0.4 * h + 0.6 * std::fabs(cv), 1.0);
    if (!std::isfinite(factor)) factor = 1;
    f.clr = ScaleChannels(f.bclr, factor) | kOpaque;
}

void TRenderSurface::ProjectAndShade() {
    paint_.resize(lastF + 1);
    for (int i = 0; i <= lastF; ++i) {
        FacetR& f = fData->ff[i];
        ShadeFacet(f);
        // Seen from behind (the eye inside the facet's half-space): the
        // complementary colour.
        const bool back = Facing(camera, f.normal, f.bar);
        paint_[i] = (back ? Complement(f.clr) : f.clr) | kOpaque;
    }
    vProjs.resize(lastV + 1);
    for (int i = 0; i <= lastV; ++i) {
        const Vector03 r = MatVect0303(Mm, vData->vv[i]);
        vProjs[i] = {r[1] / r[3], r[2] / r[3], r[0] / r[3]};
    }
}

void TRenderSurface::RasterizeTriangle(const Triangle& t) {
    const Vector3& a = vProjs[t.pts[0]];
    const Vector3& b = vProjs[t.pts[1]];
    const Vector3& c = vProjs[t.pts[2]];
    // A corner on or behind the eye's plane has no meaningful image (there is
    // no near clipping plane); such a triangle is left out rather than drawn
    // folded over the pane.
    if (!Finite(a) || !Finite(b) || !Finite(c) || !(a[2] > 0) || !(b[2] > 0) || !(c[2] > 0)) return;
    const int32_t f = t.facet;
    const uint32_t colour = paint_[f];
    ScanTriangle(a, b, c, wMinus1, hMinus1,
                 [&](int y, int x0, int x1, double rowZ, double zx, double xt) {
                     double* dr = dBuffer.DepthRow(y);
                     int32_t* ir = dBuffer.TrIndexRow(y);
                     uint32_t* pr = bm->Row(y);
                     // Strict test: at equal depth the triangle drawn first keeps the pixel.
                     for (int x = x0; x <= x1; ++x) {
                         const double z = rowZ + zx * (x - xt);
                         if (ClearlyBehind(z, dr[x])) continue;
                         const double depth = 1.0 / z;
                         if (dr[x] > depth) {
                             dr[x] = depth;
                             ir[x] = f;
                             pr[x] = colour;
                         }
                     }
                 });
}

void TRenderSurface::DrawAllTriangles() {
    bm->FillRect(rc);
    for (int t = 0; t <= lastT; ++t)
        RasterizeTriangle(trData->tt[t]);
}

std::string TRenderSurface::DrawSurfaceFromTriangles(Bitmap32* bm0, uint32_t bckgr,
                                                     FacetRList& fData0,
                                                     const TriangleList& trData0,
                                                     const VertDataList& vData0, const IntRect& rct,
                                                     Vector3& mi, Vector3& ma, bool keepCamera,
                                                     bool drCube) {
    drawAlsoCube = drCube;
    bm = bm0;
    bckClr = bckgr;
    drawn = false;
    if (fData0.last < 0 || trData0.last < 0 || vData0.last < 0) return kDataMissing;
    try {
        // Share the lists; only their counts are taken over.
        vData = &vData0;
        trData = &trData0;
        fData = &fData0;
        lastV = vData0.last;
        lastT = trData0.last;
        lastF = fData0.last;
        rc = rct;
        std::string msg = CheckData();
        if (msg.empty()) msg = CheckTarget();
        if (!msg.empty()) return msg;
        vProjs.resize(lastV + 1);
        ComputeBoundingBox();
        mi = {minCorner[1], minCorner[2], minCorner[3]};
        ma = {maxCorner[1], maxCorner[2], maxCorner[3]};
        wMinus1 = rc.right - rc.left - 1;
        hMinus1 = rc.bottom - rc.top - 1;
        ResizeBuffers();
        if (keepCamera) {
            SetDeviceMatrix();
            UpdateProduct();
        } else {
            InitialView();
        }
        msg = DrawScene(drawAlsoCube);
        if (!msg.empty()) return msg;
        drawn = true;
        return "";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Drawing failed";
    }
}

// Every redraw: depth buffer cleared, facets projected and shaded, triangles
// scanned, then the translucent box over them when asked.
std::string TRenderSurface::DrawScene(bool withBox) {
    ClearDepthBuffer();
    ProjectAndShade();
    DrawAllTriangles();
    return withBox ? DrawCubePlexiglas() : std::string();
}

std::string TRenderSurface::DrawSurfaceSpecial() {
    drawn = false;
    try {
        std::string msg = CheckData();
        if (msg.empty()) msg = CheckTarget();
        if (!msg.empty()) return msg;
        const Vector3 cOld = {cubeCtr[1], cubeCtr[2], cubeCtr[3]};
        const double dOld = dTarget;
        ComputeBoundingBox();
        dTarget = 4 * span3D;
        // The camera follows the box and keeps its axes; Md (zoom, pane
        // scale) and the light stay.
        const Vector3 cNew = {cubeCtr[1], cubeCtr[2], cubeCtr[3]};
        camera = Sub(Add(camera, Sub(cNew, cOld)), Scale(dTarget - dOld, Row3(Mc, 3)));
        SetCameraColumn();
        UpdateProduct();
        ResizeBuffers();
        msg = DrawScene(drawAlsoCube);
        if (!msg.empty()) return msg;
        drawn = true;
        return "";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Drawing failed";
    }
}

std::string TRenderSurface::DrawSurface() {
    try {
        std::string msg = CheckData();
        if (msg.empty()) msg = CheckTarget();
        if (!msg.empty()) return msg;
        ResizeBuffers();
        DrawScene(false);
        drawn = true;
        return "";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Drawing failed";
    }
}

std::string TRenderSurface::ChangeOutputRect(const IntRect& newRct) {
    const int wOld = rc.right - rc.left, wNew = newRct.right - newRct.left;
    if (newRct.left != 0 || newRct.top != 0 || wNew <= 0 || newRct.bottom <= 0 || wOld <= 0)
        return kBadRect;
    rc = newRct;
    wMinus1 = wNew - 1;
    hMinus1 = newRct.bottom - newRct.top - 1;
    // Both rectangles start at (0, 0) and are square: scaling rows 1 and 2
    // scales the picture and moves its centre to the new centre.
    const double k = static_cast<double>(wNew) / wOld;
    for (int i = 1; i <= 2; ++i)
        for (int j = 0; j <= 3; ++j)
            Md[i][j] *= k;
    UpdateProduct();
    try {
        std::string msg = CheckData();
        if (msg.empty()) msg = CheckTarget();
        if (!msg.empty()) return msg;
        ResizeBuffers();
        return DrawScene(drawAlsoCube);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Drawing failed";
    }
}

// ---- translucent box
// ------------------------------------------------------------------------------

void TRenderSurface::ShadeCubeFace(FacetR& f) const {
    const Vector3 V = Sub(camera, f.bar);
    const double nv = Norm3(V);
    // 0.5 for a face seen squarely, 1 for a face seen edge-on.
    const double factor = nv > 0 ? 1 - std::fabs(ScalarProd3(V, f.normal)) / (2 * nv) : 1;
    f.clr = ScaleChannels(f.bclr, factor) | (f.bclr & 0xFF000000u);
}

void TRenderSurface::BlendTriangle(uint32_t faceClr, const Vector3& a, const Vector3& b,
                                   const Vector3& c) {
    if (!Finite(a) || !Finite(b) || !Finite(c) || !(a[2] > 0) || !(b[2] > 0) || !(c[2] > 0)) return;
    // BlendColor(faceClr, pixel, 20) per channel, tabulated once per face.
    uint8_t table[3][256];
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 256; ++v)
            table[ch][v] = static_cast<uint8_t>(
                (BlendColor(faceClr, static_cast<uint32_t>(v) << (8 * ch), 20) >> (8 * ch)) & 0xFF);
    ScanTriangle(a, b, c, wMinus1, hMinus1,
                 [&](int y, int x0, int x1, double rowZ, double zx, double xt) {
                     const double* dr = dBuffer.DepthRow(y);
                     uint32_t* pr = bm->Row(y);
                     for (int x = x0; x <= x1; ++x) {
                         const double z = rowZ + zx * (x - xt);
                         if (ClearlyBehind(z, dr[x])) continue;
                         const double depth = 1.0 / z;
                         if (dr[x] > depth) {
                             const uint32_t p = pr[x];
                             pr[x] = kOpaque | table[0][p & 0xFF] |
                                     (uint32_t(table[1][(p >> 8) & 0xFF]) << 8) |
                                     (uint32_t(table[2][(p >> 16) & 0xFF]) << 16);
                         }
                     }
                 });
}

std::string TRenderSurface::DrawCubePlexiglas() {
    try {
        std::string msg = CheckTarget();
        if (!msg.empty()) return msg;
        if (bm->width < rc.right || bm->height < rc.bottom || dBuffer.Columns() < rc.right ||
            dBuffer.Rows() < rc.bottom)
            return kNoImage;
        // The bounding box enlarged by a thousandth of its size on every side.
        Vector3 lo, hi;
        for (int k = 0; k < 3; ++k) {
            lo[k] = minCorner[k + 1] - cubeEdges[k] / 1000;
            hi[k] = maxCorner[k + 1] + cubeEdges[k] / 1000;
        }
        for (int s = 0; s <= 1; ++s)
            for (int k = 0; k < 3; ++k) {
                const int j = (k + 1) % 3, l = (j + 1) % 3; // the other two axes
                auto corner = [&](double vj, double vl) {
                    Vector3 p;
                    p[k] = s ? hi[k] : lo[k];
                    p[j] = vj;
                    p[l] = vl;
                    return p;
                };
                const Vector3 A = corner(lo[j], lo[l]), B = corner(lo[j], hi[l]),
                              C = corner(hi[j], lo[l]), A2 = corner(hi[j], hi[l]);
                FacetR face;
                face.normal = {0, 0, 0};
                face.normal[k] = 1 - 2 * s;
                face.bar = Scale(0.5, Add(B, C));
                face.bclr = kBoxGrey;
                ShadeCubeFace(face);
                const Vector3 pb = ProjectToPaneRealAndInv(B), pc = ProjectToPaneRealAndInv(C);
                BlendTriangle(face.clr, ProjectToPaneRealAndInv(A), pb, pc);
                BlendTriangle(face.clr, ProjectToPaneRealAndInv(A2), pb, pc);
            }
        return "";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Drawing failed";
    }
}

// ---- camera moves
// -----------------------------------------------------------------------------------

void TRenderSurface::RotateByDrag(IntPoint prevPt, IntPoint curPt) {
    const double h = (rc.right - rc.left) / 2.0;
    const double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
    const Vector3 r1 = Row3(Mc, 1), r2 = Row3(Mc, 2), r3 = Row3(Mc, 3);
    // Inverse stereographic lift onto a sphere whose equator is the circle of
    // radius h around the pane centre, as a world direction.
    auto lift = [&](IntPoint p) {
        const double dx = p.x - cx, dy = p.y - cy;
        const double q0 = 2 * h * h * dx, q1 = 2 * h * h * dy, q2 = h * (dx * dx + dy * dy - h * h);
        return Add(Add(Scale(q0, r1), Scale(q1, r2)), Scale(q2, r3));
    };
    Vector3 P = lift(curPt), Q = lift(prevPt);
    const double np = Norm3(P), nq = Norm3(Q);
    if (!(np > 1e-12) || !(nq > 1e-12)) return;
    P = Scale(1 / np, P);
    Q = Scale(1 / nq, Q);
    Vector3 H = Add(P, Q);
    const double nh = Norm3(H);
    if (!(nh > 1e-12)) return;
    H = Scale(1 / nh, H);
    // Two reflections, first in P's then in H's orthogonal plane: the rotation
    // taking P to Q, so the scene under the mouse follows it from Q to P.
    auto reflect = [](const Vector3& x, const Vector3& n) {
        return Sub(x, Scale(2 * ScalarProd3(x, n), n));
    };
    TurnCamera([&](const Vector3& x) { return reflect(reflect(x, P), H); });
}

void TRenderSurface::TurnCamera(const std::function<Vector3(const Vector3&)>& turn) {
    for (int i = 1; i <= 3; ++i) {
        const Vector3 r = turn(Row3(Mc, i));
        for (int j = 1; j <= 3; ++j)
            Mc[i][j] = r[j - 1];
    }
    const Vector3 c = {cubeCtr[1], cubeCtr[2], cubeCtr[3]};
    camera = Add(c, turn(Sub(camera, c)));
    SetCameraColumn();
    PlaceLight();
}

std::string TRenderSurface::MoveSurface(IntPoint prevPt, IntPoint curPt, MoveKeys keys) {
    if (!drawn) return "";
    if (keys.ctrl) {
        // One pixel is dTarget/s world units at the depth of the box centre,
        // so the scene follows the mouse there.
        const double a = (prevPt.x - curPt.x) * dTarget / Md[1][1];
        const double b = (prevPt.y - curPt.y) * dTarget / Md[2][2];
        camera = Add(camera, Add(Scale(a, Row3(Mc, 1)), Scale(b, Row3(Mc, 2))));
        Mc[1][0] -= a;
        Mc[2][0] -= b;
    } else if (keys.shift) {
        const double f = 1 + (prevPt.y - curPt.y) / 500.0;
        const double s = std::fabs(Md[1][1]);
        if ((s > 1 || f > 1) && (s < 10000 || f < 1)) {
            Md[1][1] *= f;
            Md[2][2] *= f;
        }
    } else {
        RotateByDrag(prevPt, curPt);
    }
    UpdateProduct();
    std::string msg = DrawSurface();
    if (!msg.empty()) return msg;
    if (drawAlsoCube) msg = DrawCubePlexiglas();
    drawn = true;
    return msg;
}

// ---- questions
// --------------------------------------------------------------------------------------

int32_t TRenderSurface::PickedPt(IntPoint mousePt, double& depth) const {
    if (!drawn || !PointInRect(rc, mousePt)) return -1;
    if (mousePt.x >= dBuffer.Columns() || mousePt.y >= dBuffer.Rows()) return -1;
    depth = dBuffer.Depth(mousePt.x, mousePt.y);
    return dBuffer.TrIndex(mousePt.x, mousePt.y);
}

bool TRenderSurface::IsVisible(const Vector03& y, const IntRect& r) const {
    double t = 0;
    const Vector2 p = ProjectToPaneRealAndDepth(y, t);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || std::fabs(p[0]) > 1e9 ||
        std::fabs(p[1]) > 1e9)
        return false;
    const long i = Nearest(p[0]), j = Nearest(p[1]);
    if (i < r.left || i >= r.right - 1 || j < r.top || j >= r.bottom - 1) return false;
    if (i < 0 || j < 0 || i + 1 >= dBuffer.Columns() || j + 1 >= dBuffer.Rows()) return false;
    const int x = static_cast<int>(i), yy = static_cast<int>(j);
    const double e = dBuffer.Depth(x, yy);
    const double est = e + (p[0] - x) * (dBuffer.Depth(x + 1, yy) - e) +
                       (p[1] - yy) * (dBuffer.Depth(x, yy + 1) - e);
    // 1 % tolerance: vertices on the drawn surface count as visible.
    return 1.01 * est > t;
}

// ---- the picture right after a computation
// ------------------------------------------------------------

namespace {

std::string Render(const VertDataList& vData, const TriangleList& trData, const FacetRList& fData,
                   int size, bool drawCube, const TViewTurn* view, Bitmap32& image,
                   uint32_t background) {
    if (size <= 0) return kBadRect;
    try {
        FacetRList facets = fData;
        Bitmap32 work;
        work.fillColor = background;
        TRenderSurface surface;
        Vector3 mi, ma;
        std::string msg = surface.DrawSurfaceFromTriangles(
            &work, background, facets, trData, vData, {0, 0, size, size}, mi, ma, false, drawCube);
        if (msg.empty() && view) msg = surface.ShowTurnedView(*view);
        if (!msg.empty()) return msg;
        image.fillColor = background;
        image.SetSize(size, size);
        for (int y = 0; y < size; ++y)
            std::copy_n(work.Row(y), size, image.Row(y));
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

std::string RenderInitialView(const VertDataList& vData, const TriangleList& trData,
                              const FacetRList& fData, int size, bool drawCube, Bitmap32& image,
                              uint32_t background) {
    return Render(vData, trData, fData, size, drawCube, nullptr, image, background);
}

std::string RenderTurnedView(const VertDataList& vData, const TriangleList& trData,
                             const FacetRList& fData, int size, bool drawCube,
                             const TViewTurn& view, Bitmap32& image, uint32_t background) {
    if (std::string msg = ViewTurnRefusal(view); !msg.empty()) return msg;
    return Render(vData, trData, fData, size, drawCube, &view, image, background);
}

} // namespace pc

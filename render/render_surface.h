#pragma once
// TRenderSurface: the system's own z-buffered software renderer. It draws the
// polytope's fan triangles into a 32-bit image with per-facet shading, blends
// an optional translucent box over it, moves a perspective camera for mouse
// drags and answers which facet lies under a pixel.
//
// Points are homogeneous with the weight first, (1, x, y, z); matrices act on
// columns. Mc takes world to camera coordinates (1, u, v, t) with t the depth,
// Md camera to device pixels, Mm = Md·Mc. Screen X grows to the right, Y
// downwards.
//
// Ownership: the image (bm) and the three drawing lists belong to the caller;
// the renderer keeps pointers to them (the main window rewrites coordinates in
// place between drawings) and writes only the shaded colour `clr` of every
// facet. It owns the depth buffer and the projected vertices. Every operation
// that draws returns "" or a message and never throws.

#include "core/drawing.h"
#include "core/types.h"
#include "render/bitmap32.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc {

// One depth-buffer cell as the rest of the system sees it.
struct pixelData {
    int32_t trIndex = -1; // facet index of the nearest triangle drawn here, -1 for none
    double d = 1.6e21;    // depth (distance along the viewing axis) of that point
};

// The depth buffer; cell (x, y) belongs to pixel column x, row y of the image.
// Stored as two planes in row order, so that the scan conversion, which walks
// along rows, reads consecutive depths. It only ever grows.
class DataBuffer {
  public:
    static constexpr double kEmptyDepth = 1.6e21;

    int Columns() const { return cols_; }
    int Rows() const { return rows_; }
    pixelData Cell(int x, int y) const { return {trIndex_[Index(x, y)], d_[Index(x, y)]}; }
    double Depth(int x, int y) const { return d_[Index(x, y)]; }
    int32_t TrIndex(int x, int y) const { return trIndex_[Index(x, y)]; }
    double* DepthRow(int y) { return d_.data() + static_cast<size_t>(y) * cols_; }
    int32_t* TrIndexRow(int y) { return trIndex_.data() + static_cast<size_t>(y) * cols_; }
    const double* DepthRow(int y) const { return d_.data() + static_cast<size_t>(y) * cols_; }

    // At least cols × rows cells afterwards; the contents are undefined after a growth.
    void Grow(int cols, int rows);
    // Empties columns 0..cols-1 of rows 0..rows-1 (clipped to the buffer).
    void Clear(int cols, int rows);

  private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * cols_ + x; }
    int cols_ = 0;
    int rows_ = 0;
    std::vector<double> d_;
    std::vector<int32_t> trIndex_;
};

// The modifier keys of a mouse step: Ctrl translates, Shift zooms, neither rotates.
struct MoveKeys {
    bool shift = false;
    bool ctrl = false;
};

// Another view than the window's first one: the polytope turned by `rotation`
// (acting on world coordinates, about the centre of the box) in front of the
// first camera, which fits the turned box into the picture, then magnified by
// `zoom` about the picture's centre (as Shift + drag does).
struct TViewTurn {
    std::array<Vector3, 3> rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; // [row][column]
    double zoom = 1;
};

inline constexpr double kMinViewZoom = 0.01;
inline constexpr double kMaxViewZoom = 100;

// "" when view is a rotation (orthogonal to 1e-9 per entry, determinant 1) and
// a finite zoom from kMinViewZoom to kMaxViewZoom; otherwise what is wrong.
std::string ViewTurnRefusal(const TViewTurn& view);

class TRenderSurface {
  public:
    // ---- state ----------------------------------------------------------------------------
    DataBuffer dBuffer;
    Vector03 minCorner{};                // components 1..3: lower corner of the vertices' box
    Vector03 maxCorner{};                // components 1..3: upper corner
    Vector03 cubeCtr{};                  // (1, centre of the box)
    Vector3 cubeEdges{};                 // the box's three side lengths
    double dTarget = 0;                  // camera to box centre along the viewing axis: 4·span3D
    double s0 = 0;                       // device scale of the last fit
    int32_t wMinus1 = 0;                 // last usable column of rc
    int32_t hMinus1 = 0;                 // last usable row of rc
    Matrix0303 Mc{};                     // world to camera: rows 1..3 are (−camera·r_i, r_i)
    Matrix0303 Md{};                     // camera to device: scale s, centre of rc
    Matrix0303 Mm{};                     // Md·Mc
    const VertDataList* vData = nullptr; // shared with the main window
    const TriangleList* trData = nullptr;
    FacetRList* fData = nullptr;
    int32_t lastV = -1; // the lists' `last`, taken when the data is handed in
    int32_t lastT = -1;
    int32_t lastF = -1;
    std::vector<Vector3> vProjs; // per vertex: screen X, screen Y, inverse depth
    Bitmap32* bm = nullptr;      // target image, not owned
    IntRect rc{};                // output rectangle in bm; left and top are 0
    bool drawn = false;          // bm and dBuffer hold a complete drawing of the data
    bool drawAlsoCube = false;   // blend the translucent box over the polytope
    Vector3 camera{};            // the eye, world coordinates
    Vector3 focus{};             // the point light
    double span3D = 0;           // length of the box diagonal
    uint32_t bckClr = 0;         // background colour last handed over (the fill is bm->fillColor)

    // ---- drawing --------------------------------------------------------------------------
    // New data with the initial camera (or the current one when keepCamera); mi
    // and ma receive the corners of the vertices' bounding box.
    std::string DrawSurfaceFromTriangles(Bitmap32* bm0, uint32_t bckgr, FacetRList& fData0,
                                         const TriangleList& trData0, const VertDataList& vData0,
                                         const IntRect& rct, Vector3& mi, Vector3& ma,
                                         bool keepCamera, bool drCube);
    // After the vertex coordinates and facet data were rewritten in place: the
    // camera follows the box, direction of view and zoom stay.
    std::string DrawSurfaceSpecial();
    // With the current matrices; the box is not drawn here.
    std::string DrawSurface();
    // Same-shaped output rectangle (printing): scales Md and redraws.
    std::string ChangeOutputRect(const IntRect& newRct);
    // Blends the six faces of the bounding box into bm over the last drawing.
    std::string DrawCubePlexiglas();

    // ---- camera moves and questions ------------------------------------------------------------
    // One mouse step in pane coordinates; redraws. Does nothing while !drawn.
    std::string MoveSurface(IntPoint prevPt, IntPoint curPt, MoveKeys keys);
    // Facet index under the pixel (-1 for background, outside rc or before any
    // drawing); depth receives the cell's depth when the pixel is in rc.
    int32_t PickedPt(IntPoint mousePt, double& depth) const;
    // Whether y lies in front of the drawn surface (1 % tolerance) as seen in r.
    bool IsVisible(const Vector03& y, const IntRect& r) const;

    // ---- projections -------------------------------------------------------------------------
    bool ProjectRay(const Vector03& x, IntPoint& p) const; // false when r[3] == 0
    bool ProjectRay(const Vector03& x, Vector3& p) const;  // (X, Y, depth); false when r[3] <= 0
    Vector2 ProjectToPaneRealAndDepth(const Vector03& x, double& d) const;
    Vector3 ProjectToPaneRealAndInv(const Vector3& x) const; // (X, Y, inverse depth)
    // True when (a − wp)·nor > 0: from wp, the facet through a with outward
    // normal nor is seen from behind.
    static bool Facing(const Vector3& wp, const Vector3& nor, const Vector3& a);

    // ---- inner steps (public for the window code and the tests) ----------------------------
    void ComputeBoundingBox();
    void SetInitialStudy();
    void SetDeviceMatrix();
    void InitialView();
    // The initial view turned (see TViewTurn), then drawn with the box when
    // drawAlsoCube; after DrawSurfaceFromTriangles.
    std::string ShowTurnedView(const TViewTurn& view);
    void ResizeBuffers();
    void ClearDepthBuffer();
    void ProjectAndShade();
    void ShadeFacet(FacetR& f) const;
    void ShadeCubeFace(FacetR& f) const;
    void RasterizeTriangle(const Triangle& t);
    void BlendTriangle(uint32_t faceClr, const Vector3& a, const Vector3& b, const Vector3& c);
    void RotateByDrag(IntPoint prevPt, IntPoint curPt);
    void UpdateProduct(); // Mm := Md·Mc

  private:
    std::string CheckData() const;
    std::string CheckTarget() const;
    void DrawAllTriangles();
    std::string DrawScene(bool withBox);
    void SetCameraColumn(); // column 0 of rows 1..3 of Mc from camera
    void PlaceLight();
    // The camera's axes and eye turned by `turn` about the box centre.
    void TurnCamera(const std::function<Vector3(const Vector3&)>& turn);
    std::vector<uint32_t> paint_; // per facet: the pixel word its triangles get in this drawing
};

// The picture the main window shows right after a computation: initial
// camera, a square of `size` pixels filled with `background`, the translucent
// box when drawCube. image becomes exactly size × size. fData's records are
// copied (the renderer writes shaded colours). Returns "" or the message.
std::string RenderInitialView(const VertDataList& vData, const TriangleList& trData,
                              const FacetRList& fData, int size, bool drawCube, Bitmap32& image,
                              uint32_t background = 0xFF000000u);

// The same picture in another view (ViewTurnRefusal's message when view is no
// rotation and zoom).
std::string RenderTurnedView(const VertDataList& vData, const TriangleList& trData,
                             const FacetRList& fData, int size, bool drawCube,
                             const TViewTurn& view, Bitmap32& image,
                             uint32_t background = 0xFF000000u);

} // namespace pc

#pragma once
// The mesh a picture is drawn through while a grid or tile effect bends it: a grid of
// cells over an area of local points, each corner with a height (z) that a perspective
// view turns into size. A vertex grid shares corners between neighbouring cells (the
// picture stays in one piece); a tiled grid gives every cell corners of its own (the
// picture breaks into tiles).
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"

namespace tw {

class Texture;

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr bool operator==(const Vec3&) const = default;
};

struct GridSize {
    int cols = 1, rows = 1;
    constexpr bool operator==(const GridSize&) const = default;
};

// A tile's corners: bottom-left, bottom-right, top-left, top-right.
struct Tile {
    Vec3 bl, br, tl, tr;
};

class GridMesh {
public:
    enum class Kind { Vertices, Tiles };

    // Sizes below one cell become one cell.
    GridMesh(Kind kind, GridSize size, Size area);

    Kind kind() const { return kind_; }
    GridSize size() const { return size_; }
    Size area() const { return area_; }
    // One cell, in local points.
    Vec2 step() const { return step_; }

    // --- vertex grids: (cols + 1) x (rows + 1) corners, i along x, j along y ---------
    Vec3 vertex(int i, int j) const { return vertices_[index(i, j)]; }
    Vec3 originalVertex(int i, int j) const { return originalVertices_[index(i, j)]; }
    void setVertex(int i, int j, Vec3 v) { vertices_[index(i, j)] = v; }

    // --- tiled grids: cols x rows tiles -------------------------------------------
    const Tile& tile(int i, int j) const { return tiles_[tileIndex(i, j)]; }
    const Tile& originalTile(int i, int j) const { return originalTiles_[tileIndex(i, j)]; }
    void setTile(int i, int j, const Tile& t) { tiles_[tileIndex(i, j)] = t; }
    uint8_t tileOpacity(int i, int j) const { return tileOpacity_[tileIndex(i, j)]; }
    void setTileOpacity(int i, int j, uint8_t o) { tileOpacity_[tileIndex(i, j)] = o; }

    // Every corner back where it started, every tile opaque.
    void reset();
    // The distance of the eye above the grid's centre, in local points; the default
    // sees the window as a 60° field of view would.
    void setEyeDistance(float e) { eye_ = e; }
    float eyeDistance() const { return eye_; }

    // How draw() maps the area onto the texture.
    struct Source {
        const Texture* texture = nullptr;
        Rect rect;                   // in the texture's own pixels, rows as stored (y down)
        bool rowsFromBottom = false;  // the rectangle's first stored row is the area's bottom
    };
    struct Look {
        Color3B color{255, 255, 255};
        uint8_t opacity = 255;
        BlendFunc blend;
        // Pieces turned to show their back get this tint (paper seen from behind).
        Color3B backColor{255, 255, 255};
        // Pieces turned over are sampled without filtering (they are seen only in motion).
        bool smoothBacks = true;
    };
    // Draws the texture through the mesh: corners projected in perspective about the
    // area's centre, then through `toWorld` (local points -> window points). Higher
    // pieces are drawn last.
    void draw(Renderer& r, const Source& source, const AffineTransform& toWorld, const Look& look) const;

private:
    int index(int i, int j) const { return j * (size_.cols + 1) + i; }
    int tileIndex(int i, int j) const { return j * size_.cols + i; }
    Vec2 project(const Vec3& v) const;

    Kind kind_;
    GridSize size_;
    Size area_;
    Vec2 step_;
    float eye_;
    std::vector<Vec3> vertices_, originalVertices_;
    std::vector<Tile> tiles_, originalTiles_;
    std::vector<uint8_t> tileOpacity_;

    // Scratch of draw(), kept to spare an allocation per frame.
    struct Piece {
        Vec3 c[4];  // bl, br, tl, tr
        Vec2 s[4];  // source points of the same corners
        uint8_t opacity;
        float depth;
    };
    mutable std::vector<Piece> pieces_;
    mutable std::vector<uint32_t> order_;
    mutable std::vector<MeshVertex> front_, back_;
    mutable std::vector<uint8_t> frontOpacity_, backOpacity_;
};

}  // namespace tw

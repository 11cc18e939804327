// Tiling primitives and the lamps' solid cube.
//
// Why the tiles are not placed by glTranslatef: a matrix call between two
// tiles makes the GL driver finish the pending batch, so every tile becomes a
// draw of its own; on a software rasterizer that made a full frame several
// times slower than the same geometry in one batch. Instead each primitive
// keeps the running translation itself, adding the tile and row steps in
// single precision one after another exactly as the translations would add
// up, and emits each tile's vertices offset by that sum. The tiles, their
// order, their begin/end pairs, normals and vertex order are unchanged, and so
// is the matrix each primitive leaves behind. Nothing is cached: every call
// issues its tiles again in immediate mode.
//
// Limits: counts beyond the 32-bit range are not meaningful here; DrawFloorGrid
// clamps its rounded counts to that range.
#include "scene/Primitives.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

namespace {

struct TStep {
    float X, Y, Z;
};

// The running translation of a tile loop (the sum of the steps so far).
struct TOffset {
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    void Add(const TStep& s)
    {
        X += s.X;
        Y += s.Y;
        Z += s.Z;
    }
};

// Vertices of one tile in local coordinates, in emission order.
struct TTileShape {
    float Normal[3];
    float Corner[4][3];
};

// One tile as its own quad with its own normal, moved by the running offset.
void EmitTile(const TTileShape& t, const TOffset& o)
{
    glBegin(GL_QUADS);
    glNormal3f(t.Normal[0], t.Normal[1], t.Normal[2]);
    for (const auto& c : t.Corner)
        glVertex3f(o.X + c[0], o.Y + c[1], o.Z + c[2]);
    glEnd();
}

// The geometry of one face code: start offset, tile shape and the steps.
struct TFaceLayout {
    TStep Start;
    TTileShape Tile;
    TStep TileStep;
    TStep RowStep;
};

bool LayoutOf(int32_t face, int32_t perRow, float s, TFaceLayout& out)
{
    const float h = s / 2.0f;
    const float back = -s * static_cast<float>(perRow);
    switch (face) {
    case fcBottom:
    case fcTop: {
        const float ny = face == fcTop ? 1.0f : -1.0f;
        out = {{h, 0, 0}, {{0, ny, 0}, {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}},
               {s, 0, 0}, {back, 0, s}};
        return true;
    }
    case fcFront:
    case fcBack: {
        const float nz = face == fcFront ? 1.0f : -1.0f;
        out = {{0, h, 0}, {{0, 0, nz}, {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}},
               {0, s, 0}, {s, back, 0}};
        return true;
    }
    case fcLeft:
    case fcRight: {
        const float nx = face == fcRight ? 1.0f : -1.0f;
        out = {{0, h, 0}, {{nx, 0, 0}, {{0, -h, -h}, {0, -h, h}, {0, h, h}, {0, h, -h}}},
               {0, s, 0}, {0, back, s}};
        return true;
    }
    default:
        return false;
    }
}

// Nearest whole number, halves to the even neighbour; 0 for NaN, clamped to
// the 32-bit range so a huge float cannot overflow the conversion.
int64_t RoundHalfEven(float v)
{
    const double r = std::nearbyint(static_cast<double>(v));  // default mode: to nearest, ties to even
    if (!(r > 0.0))
        return 0;
    return r > static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int64_t>(r);
}

}  // namespace

void DrawTiledFace(int32_t Rows, int32_t PerRow, int32_t Face, float TileSize)
{
    glPushMatrix();
    TFaceLayout f;
    if (LayoutOf(Face, PerRow, TileSize, f)) {
        glTranslatef(f.Start.X, f.Start.Y, f.Start.Z);
        TOffset o;
        for (int32_t r = 0; r < Rows; ++r) {
            for (int32_t c = 0; c < PerRow; ++c) {
                EmitTile(f.Tile, o);
                o.Add(f.TileStep);
            }
            o.Add(f.RowStep);
        }
    }
    glPopMatrix();
}

void DrawFloorGrid(float TileSize, float Rows, float PerRow)
{
    const int64_t rows = RoundHalfEven(Rows);
    if (rows <= 0)
        return;
    const float h = TileSize / 2.0f;
    const TTileShape tile{{0, 1, 0}, {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}};
    const TStep tileStep{TileSize, 0, 0};
    const TStep rowStep{-TileSize * PerRow, 0, TileSize};  // the unrounded PerRow
    TOffset o;
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t perRow = RoundHalfEven(PerRow);
        for (int64_t c = 0; c < perRow; ++c) {
            o.Add(tileStep);  // this grid steps before each tile, not after
            EmitTile(tile, o);
        }
        o.Add(rowStep);
    }
    // The grid leaves the matrix moved by all its steps; the caller brackets it.
    glTranslatef(o.X, o.Y, o.Z);
}

void glutSolidCube(double Size)
{
    const double a = Size / 2.0;
    // Per face: outward normal, then four corners counter-clockwise seen from outside.
    static const double faces[6][5][3] = {
        {{1, 0, 0}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, 0, 0}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{0, 1, 0}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{0, -1, 0}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{0, 0, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{0, 0, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
    };
    glBegin(GL_QUADS);
    for (const auto& f : faces) {
        glNormal3dv(f[0]);
        for (int k = 1; k < 5; ++k)
            glVertex3d(f[k][0] * a, f[k][1] * a, f[k][2] * a);
    }
    glEnd();
}

void PushM() { glPushMatrix(); }
void PopM() { glPopMatrix(); }
void TranslateM(float x, float y, float z) { glTranslatef(x, y, z); }

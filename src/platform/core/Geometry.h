/*
 * Float value types for placing things in 2D: points and rectangles are mapped by affine matrices,
 * which compose so that the right-hand factor acts first, and an inverse leads mapped points back.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
    float x = 0, y = 0;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float left() const { return x; }
    float top() const { return y; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    // Left and top edges count as inside, right and bottom as outside, so touching rectangles
    // share no point: with x 0 and width 10, 0 is in and 10 is out.
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;
};

// 2D affine transform: | a c tx |
//                      | b d ty |
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point transform(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Matrix operator*(const Matrix& o) const {  // this applied after o
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    bool operator==(const Matrix&) const = default;
    Matrix inverted() const {
        float det = a * d - b * c;
        // A matrix that flattens the plane has no inverse and yields the identity, so callers that
        // must tell the cases apart test the determinant themselves.
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace platform

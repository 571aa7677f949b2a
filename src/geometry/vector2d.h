/*
 * A small value type for plan positions and velocities. The arithmetic operators return new
 * vectors with z zero, while the in-place forms change only x and y.
 */
#ifndef VECTOR2D_H
#define VECTOR2D_H

// A plan vector with a height. Every operation works on x and y only;
// assignment keeps the target's z.
class vector2d {
public:
    float x, y, z;

    vector2d() : x(0), y(0), z(0) {}
    vector2d(float X, float Y) : x(X), y(Y), z(0) {}
    vector2d(const vector2d&) = default;

    vector2d operator+(vector2d tvec) const { return vector2d(x + tvec.x, y + tvec.y); }
    vector2d operator-(vector2d tvec) const { return vector2d(x - tvec.x, y - tvec.y); }
    // It returns void, so chained assignment such as a = b = c does not compile.
    void operator=(vector2d param) { x = param.x; y = param.y; }
    void operator+=(vector2d tvec) { x += tvec.x; y += tvec.y; }
    void operator-=(vector2d tvec) { x -= tvec.x; y -= tvec.y; }
    vector2d scalefr(float scalar) const { return vector2d(x * scalar, y * scalar); }
    void scalef(float scalar) { x *= scalar; y *= scalar; }
    vector2d divfr(float scalar) const { return vector2d(x / scalar, y / scalar); }
    void divf(float scalar) { x /= scalar; y /= scalar; }
    // Turns a quarter left: (1, 0) gives (0, 1).
    vector2d getperp() const { return vector2d(-y, x); }
    float magsqr() const { return x * x + y * y; }
    void setpos(float tx, float ty) { x = tx; y = ty; }
};

#endif

// A rectangle given by its edges; right and bottom are included, so a rectangle from 0 to
// 299 is 300 pixels wide and Width() answers 299.
#pragma once

#include <Point.h>

// Keeps four edges and derives size, validity and containment from them. The edges are stored as
// given and never reordered, so a rectangle with swapped edges stays invalid and contains no
// point.
class BRect {
public:
    // Right and bottom start below left and top, so a default rectangle fails IsValid.
    BRect()
        : left(0)
        , top(0)
        , right(-1)
        , bottom(-1)
    {
    }
    BRect(float l, float t, float r, float b)
        : left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool IsValid() const { return left <= right && top <= bottom; }
    BPoint LeftTop() const { return BPoint(left, top); }

    void OffsetBy(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Shifting by the distance from the current corner keeps the size: edges 10 to 19 moved to 0
    // become 0 to 9.
    void OffsetTo(float x, float y) { OffsetBy(x - left, y - top); }
    void OffsetTo(BPoint point) { OffsetTo(point.x, point.y); }
    BPoint RightBottom() const { return BPoint(right, bottom); }
    bool Contains(BPoint point) const
    {
        return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
    }

    bool operator==(const BRect& other) const
    {
        return left == other.left && top == other.top && right == other.right
            && bottom == other.bottom;
    }
    bool operator!=(const BRect& other) const { return !(*this == other); }

    float left;
    float top;
    float right;
    float bottom;
};

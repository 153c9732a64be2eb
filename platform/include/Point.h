// A point in view coordinates.
#pragma once

class BPoint {
public:
    BPoint()
        : x(0)
        , y(0)
    {
    }
    BPoint(float px, float py)
        : x(px)
        , y(py)
    {
    }

    float x;
    float y;
};

// The point (0, 0).
extern const BPoint B_ORIGIN;

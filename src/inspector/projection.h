// A view of the plane in a panel of the inspector's picture.
#pragma once

struct Projection {
    double x0, y0; // the pixel of plane point (re0, im0)
    double re0, im0;
    double scale; // pixels per unit
    double px(double re) const { return x0 + (re - re0) * scale; }
    double py(double im) const { return y0 - (im - im0) * scale; }
};

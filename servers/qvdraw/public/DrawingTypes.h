// Value types of the drawing server's type library: a 3x3 float matrix in the row-vector
// convention (translation in m6, m7) and an axis-aligned float box.
#pragma once

struct _tagMatrix_i {
    float m0, m1, m2;
    float m3, m4, m5;
    float m6, m7, m8;
};

struct _tagAARect_i {
    float Xmin, Ymin, Xmax, Ymax;
};

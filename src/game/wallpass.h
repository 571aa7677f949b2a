#ifndef WALLPASS_H
#define WALLPASS_H

#include "poly2d.h"

// Every side a of every polygon calls a.checkagainst(b) for every side b of every
// other polygon, in polygon order and then side order, as the level's four nested
// loops over polygons and sides would; but only for sides on the same line, the
// only pairs checkagainst acts on, so the pass takes time with the pairs that
// share a line rather than with the square of the side count.
void checkneighbours(poly2d* polys, int polynum);

#endif

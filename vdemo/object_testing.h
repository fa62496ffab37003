// A unit cube as the object writer's description: 8 vertices, 6 quads, each
// with its own normal; the top is textured with "CHECKER".
#pragma once

#include "vdemo/object.h"

inline ObjDescription objTestCube() {
    ObjDescription cube;
    for (int i = 0; i < 8; ++i) cube.vertices.push_back({float(i & 1), float(i >> 1 & 1), float(i >> 2 & 1)});
    cube.normals = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const int32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (int32_t f = 0; f < 6; ++f) {
        ObjPolygon polygon;
        polygon.corners.assign(faces[f], faces[f] + 4);
        polygon.u = {0, 1, 1, 0};
        polygon.v = {0, 0, 1, 1};
        polygon.normal = f;
        polygon.attr = f == 3 ? 0x0008 : 0x0002;
        polygon.colour = 10 + f;
        cube.polygons.push_back(polygon);
    }
    cube.textureNames = {"CHECKER"};
    return cube;
}

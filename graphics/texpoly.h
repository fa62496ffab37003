// TEXPOLY - textured polygons (see texpoly.cpp).
#pragma once

#include "graphics/assetfile.h"
#include "graphics/view.h"

#include <cstdint>

// Draws a polygon of n + 1 model vertices with the given texture. Until the
// textured span filler exists the polygon is filled flat in the texture's
// mean colour.
void polyDrawTextured(int32_t n, ModelVertex* const* vertices, const MipTexture& texture);

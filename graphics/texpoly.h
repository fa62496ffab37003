// TEXPOLY - the textured polygon walk (see texpoly.cpp).
#pragma once

#include "graphics/assetfile.h"
#include "graphics/view.h"

#include <cstdint>

// Draws a polygon of n + 1 model vertices in outline order with the
// texture, perspective-correct, clipped to the view volume and the window.
// There is no back-face test. A polygon the view transform cannot finish
// (vertex cache full, a failed clip) is dropped with the soft error flag.
void polyDrawTextured(int32_t n, ModelVertex* const* vertices, const MipTexture& texture);

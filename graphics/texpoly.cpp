// TEXPOLY - textured polygons. For now the walk is the flat one and the
// colour the texture's mean colour, so callers already use the call the
// textured span filler will take.
#include "graphics/texpoly.h"

#include "graphics/flatpoly.h"

void polyDrawTextured(int32_t n, ModelVertex* const* vertices, const MipTexture& texture) {
    polyColour = texture.flatColour & 0xFF;
    polyDrawFlat(n, vertices);
}

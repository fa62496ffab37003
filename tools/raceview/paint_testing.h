// Helper of the race view tests: the texture a car set item is painted with.
#pragma once

#include "graphics/dlnode.h"
#include "graphics/objload.h"
#include "presentation/carset.h"

// Item `item` (1 on: a driver's car) of the loaded car set: its texture.
inline MipTexture& raceviewTestPaint(int32_t item) {
    const ObjSlot slot = objGetItem(carSetObjects(), item);
    const int32_t node = slot.object->body[size_t(slot.word)];
    return *slot.object->textures[size_t(slot.object->body[size_t(node) + DlTextureNode::kIndex])];
}

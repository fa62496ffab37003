// The logo demo's archive "omvik.mas" (docs/vdemo.md): five logo objects,
// the logo picture, the palette with its shade table and the textures the
// objects use, all drawn here from our own shapes.
#pragma once

#include "tools/mkdata/mkdata.h"
#include "vdemo/mas.h"

#include <vector>

// The members, in directory order: OMVIK1 ... OMVIK5, OMVIKLOG.PCX,
// OMVIK.PAL, MARBLE.BTM, STONE.BTM.
std::vector<MasMember> mkdataOmvikMembers();
// OMVIK/omvik.mas in the home tree.
int mkdataOmvik(const MkdataPaths& paths, std::FILE* err);

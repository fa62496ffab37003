// ENDSCENE - the still pictures of a race's end: the tow truck, victory
// lane, the champion and the finish line, each a painted background from
// OBJS/ with the player's car drawn over it from the scene's camera, then the
// scene's sprite and its lettering in the car's colour (see endscene.cpp).
#pragma once

#include <cstdint>
#include <vector>

enum EndScene : int32_t { kSceneTowTruck = 0, kSceneVictoryLane = 1, kSceneChampion = 2, kSceneFinishLine = 3 };

// The files of a scene in OBJS/: the 640x480 ("hi") or other layout's
// names, the "r" forms when the circuit's track type is not 3. Null where a
// scene has no such file.
struct EndSceneFiles {
    const char* background;
    const char* sprite;
    const char* lettering;
    const char* letteringAccent;
};
EndSceneFiles endSceneFiles(int32_t scene, bool high, int32_t trackType);

// One scene of a playback: which, the car's wheel speed (5000 blurs the
// wheels) and whether the driver figure is hidden.
struct EndSceneStep {
    int32_t scene;
    int32_t wheelSpeed;
    bool figureHidden;
};
// The scenes of a playback kind: 0 the tow truck; 1 the finish line; 2 the
// finish line, then victory lane; 3 the finish line, then the champion.
// Empty for any other kind.
std::vector<EndSceneStep> endSceneSteps(int32_t kind);
// The sound of a kind in SOUND/: "win.raw" (2), "champ.raw" (3), else null.
const char* endSceneSound(int32_t kind);

// The car the scenes show.
struct EndSceneCar {
    int32_t paint;     // item of the car set
    uint32_t damage;   // the damage word
    int32_t tyreMaker;
};
// Draws a step into the current viewport's frame buffer (the full screen):
// the background in the race palette, the car at the origin seen from the
// scene's camera, the sprite and the lettering. false with the soft error
// flag raised when a file fails to load; what was loaded is freed.
bool endSceneDraw(const EndSceneStep& step, const EndSceneCar& car, bool high, int32_t trackType);

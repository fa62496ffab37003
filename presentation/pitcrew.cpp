// PITCREW - the pit crew (see pitcrew.h).
//
// State: the loaded crew object (the object cache owns it). Loaded with the
// race art, listed and drawn by the frame; main thread. Where the crew
// stands and on which side comes from the race's pits (pitCrew): its pose is
// the box window's start on the pit lane, and the crew is drawn turned with
// the pit lane there.
#include "presentation/pitcrew.h"

#include "graphics/dlrender.h"
#include "graphics/objload.h"
#include "graphics/view.h"
#include "sim/pits.h"
#include "sim/track.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

namespace {

constexpr int32_t kCrewAhead = 108000;   // from the window's start
constexpr int32_t kCrewInSight = 7799999; // the viewer's distance to the box

ObjectRecord* crewObject = nullptr;

} // namespace

int pitCrewLoadArt() {
    crewObject = nullptr;
    if (fileChdir(libHomeDir()) == 0 && fileChdir("OBJS") == 0) crewObject = objLoad("pits");
    fileChdir(libHomeDir());
    if (!crewObject || objItemCount(crewObject) < 2) {
        crewObject = nullptr;
        errFlag = 1;
    }
    return errFlag;
}

void pitCrewFreeArt() {
    if (crewObject) objFree(crewObject);
    crewObject = nullptr;
}

void pitListCrew(int32_t distance) {
    const PitCrew& crew = pitCrew();
    if (!crewObject || crew.state == 0) return;
    TrackPosition box{};
    trackFromWorld(&box, crew.pose.x, crew.pose.y, crew.pose.z);
    const int32_t at = trackWrap(box.distance + kCrewAhead);
    const int32_t away = trackDistDiff(distance, box.distance);
    if (away < -kCrewInSight || away > kCrewInSight) return;
    WorldPose pose{};
    trackToWorld(&pose, at, box.lateral);
    effectListAdd({kObjListPitCrew, crew.item, at, box.lateral, pose.x, pose.y, pose.z, uint32_t(pose.heading), 0,
                   0});
}

void pitDrawCrew(const ObjListItem& item) {
    if (!crewObject || !viewPushObject(item.x, item.y, item.z, item.heading, item.pitch, item.bank)) return;
    dlDrawObject(objGetItem(crewObject, item.index));
    viewPop();
}

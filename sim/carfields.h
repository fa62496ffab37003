// The stored forms of a car record as field visitors (support/packing.h):
// the whole record (kCarRecordBytes) and the saved-game block of a car
// (kCarSavedBlockBytes, `finished` through `pitInterval`), in file order.
// Besides word, byte and reserved, io takes link (a car pointer, stored as
// its slot number) and handler (stored as a zero word).
#pragma once

#include "sim/car.h"

// Passes a car's fields one by one to an io visitor, so the order of the calls is the stored
// layout and one list serves whatever the visitor does with a field. The full record calls the
// saved block from its middle, so adding, removing or moving a field there shifts both forms. Car
// is a template parameter, which lets a const record bind as well.
template <typename IO, typename Car> void carSavedBlockFields(IO& io, Car& c) {
    io.byte(c.finished);
    io.word(c.distance);
    io.word(c.lapsToGo);
    io.word(c.bestLap);
    io.word(c.sessionTime);
    io.word(c.pitCountdown);
    io.word(c.lapsLed);
    io.word(c.reasonOut);
    io.word(c.cautionLap);
    io.link(c.queueAhead);
    // The array's declared length sets how many words are stored, so resizing it moves the fields
    // that follow.
    for (auto& v : c.followGap) io.word(v);
    for (auto& v : c.driverParam) io.word(v);
    io.word(c.damage);
    io.word(c.pitInterval);
}

template <typename IO, typename Car> void carRecordFields(IO& io, Car& c) {
    // A braced list deduces only when its addresses share one type, so a field of another type
    // needs its own call.
    for (auto* link : {&c.roadBehind, &c.roadAhead, &c.raceNext, &c.racePrev, &c.timeNext,
                       &c.timePrev, &c.activeAhead, &c.activeBehind, &c.wreckNext})
        io.link(*link);
    io.word(c.distStep);
    io.reserved(1);
    io.word(c.lateral);
    io.word(c.lateralStep);
    io.word(c.lateralAccel);
    io.word(c.bodyHeight);
    io.word(c.heading);
    io.word(c.yawStep);
    io.word(c.wheelAngle);
    io.word(c.wheelRate);
    io.word(c.steerAngle);
    io.handler(c.update);
    io.word(c.model);
    io.word(c.lineTime);
    io.word(c.prevLineTime);
    io.word(c.lapsBehindLeader);
    io.word(c.timeBehindLeader);
    io.reserved(2);
    io.word(c.body);
    io.word(c.index);
    // These three bytes and finished, the saved block's first field, make a group of four before
    // the words resume.
    io.byte(c.armed);
    io.byte(c.outOfRace);
    io.byte(c.physFlags);
    carSavedBlockFields(io, c);
    io.reserved(1);
    io.word(c.lineMode);
    io.word(c.skillBias);
    io.word(c.stateWord);
    io.word(c.draftGap);
    io.word(c.speed);
    io.word(c.speedStep);
    io.word(c.lineError);
    io.reserved(1);
    for (auto* w : {&c.traction, &c.accelLimit, &c.brakeLimit, &c.arcScale, &c.arcInverse,
                    &c.arcCentripetal, &c.curveSign, &c.curveRadius, &c.effectiveRadius,
                    &c.lineSpeedRef, &c.speedRatio, &c.dragTerm})
        io.word(*w);
    io.word(c.driverFlags);
    // mistakeCountdown counts periodic checks, not ticks: set to 3 and stepped every 15 ticks, it
    // ends a mistake 45 ticks later.
    for (auto* w : {&c.draftDrag, &c.draftDragFactor, &c.draftPush, &c.draftPushFactor,
                    &c.mistakeCheck, &c.mistakeCountdown, &c.laneSpeedCap})
        io.word(*w);
    for (auto* w : {&c.driveLateralAccel, &c.driveSpeedAccel, &c.windTerm, &c.grip, &c.groundSpeed,
                    &c.lineOffset, &c.laneList, &c.laneIndex, &c.laneOffset})
        io.word(*w);
    for (auto& v : c.lineChange) io.word(v);
    io.word(c.lineChangeTicks);
    io.word(c.targetSpeed);
    for (auto& v : c.speedFactor) io.word(v);
    io.word(c.stopTicks);
    io.word(c.speedTrim);
    io.word(c.accidentCountdown);
    io.reserved(7);
    io.word(c.queueState);
    // The saved block holds queueAhead but not this link, so on its own it carries one direction
    // of the queue.
    io.link(c.queueBehind);
    for (auto* w : {&c.pitStart, &c.pitCentre, &c.pitEnd, &c.pitArea, &c.strength, &c.stoppedTicks,
                    &c.pendingReason})
        io.word(*w);
    for (auto* w : {&c.pose.x, &c.pose.y, &c.pose.z, &c.pose.heading, &c.pose.pitch, &c.pose.bank})
        io.word(*w);
    io.word(c.sectionHint);
    io.reserved(4);
    io.word(c.prevSpeed);
    io.word(c.prevLateralStep);
    io.word(c.prevYawStep);
    io.word(c.pitOpenMark);
    io.reserved(1);
}

// PARTICLES - the race's particle effects: a pool of 100 particles (smoke,
// dust, sparks, flames, loose wheels and loose car parts), spawned by the
// collisions and the tyres, moved on every world step and copied for the
// frame that draws them (see particles.cpp).
#pragma once

#include "presentation/chaseview.h"

#include <array>
#include <cstdint>
#include <vector>

enum ParticleKind : int32_t {
    kParticleSmoke = 1,
    kParticleDust = 2,
    kParticleSparks = 3,
    kParticleFlame = 4,
    kParticleWheel = 5,
    kParticlePart = 6, // 6 + part, parts 0-15
};
inline constexpr int kParticlePool = 100;
inline constexpr int32_t kParticleLastFrame[] = {0, 20, 20, 4, 0}; // by kind 0-4
inline constexpr int32_t kParticleSpawnHeight = 8500;              // above the surface
inline constexpr int32_t kParticleRestHeight = 8400;               // a settled wheel or part
inline constexpr int32_t kParticleGravity = 859;                   // per step
inline constexpr int32_t kParticleLooseLife = 150;                 // wheels and parts

struct Particle {
    int32_t kind;
    int32_t x, y, z;
    int32_t distance, lateral, height; // height: z above the surface under it
    int32_t distanceChange, lateralChange; // the last step in track terms
    int32_t vx, vy, vz;                    // per step
    uint32_t heading, pitch, roll;         // smoke and dust: roll is the puff size
    int32_t headingRate, pitchRate, rollRate;
    int32_t frame; // animation frame; a wheel's tyre maker; a part's car index
    int32_t life;  // steps left
    int32_t sectionHint;
};

// What a frame draws of a particle, copied in the frame's held section.
struct ParticleDraw {
    int32_t kind, frame;
    int32_t x, y, z;
    uint32_t heading, pitch, roll;
    int32_t distance, lateral, height;
};

// All 100 free; the effects' own random generator back to its seed.
void effectResetPool();
// The spawners: true, or false when no particle could be had (sparks, smoke
// and dust also while the Smoke/Dirt detail is off).
bool effectSpawnSparks(int32_t distance, int32_t lateral);
bool effectSpawnFlame(int32_t distance, int32_t lateral);
bool effectSpawnSmoke(int32_t distance, int32_t lateral, int32_t vx, int32_t vy);
bool effectSpawnDust(int32_t distance, int32_t lateral, int32_t vx, int32_t vy);
bool effectSpawnWheel(int32_t tyreMaker, int32_t distance, int32_t lateral, int32_t vx, int32_t vy, int32_t vz,
                      int32_t heading, int32_t pitch);
bool effectSpawnPiece(int32_t car, int32_t part, int32_t distance, int32_t lateral, int32_t heading, int32_t vx,
                      int32_t vy, int32_t vz);
// True while a loose part of that car is live.
bool effectCarHasPieces(int32_t car);

// One world step of every live particle; the half step between two.
void updateParticles();
void effectInterpolate();

// The live particles, newest first.
int effectLiveCount();
const Particle& effectLive(int k);

// The frame's copy of the live particles, newest first.
void effectSnapshot();
const std::vector<ParticleDraw>& effectDrawn();

// The race's views with its particle effects: what the collisions and the
// tyres throw lands in the pool, and the world steps move it.
class RaceEffects : public ChaseCameras {
  public:
    void updateParticles() override;
    void effectSpawnSparks(int32_t distance, int32_t lateral) override;
    void effectSpawnFlame(int32_t distance, int32_t lateral) override;
    void effectSpawnSmoke(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) override;
    void effectSpawnDust(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) override;
    void effectSpawnLoosePart(const LoosePart& part) override;
    void effectInterpolate() override;
};

// CARMODELS - the shared car models, loaded in one order and freed in the
// reverse one (the object cache frees only its latest load): the wheels and
// bodies before the car set's "cars.3do", the damaged bodies and piece sets
// after it.
//
// A slot is the child reference of a placement node; pointing it at a model
// of another object goes through objSetSlotModel. The bodies' wheel slots
// point at wheel models (loaded before the bodies, freed after them); the
// damaged body's part slots point at piece-set models only while a damaged
// car is drawn, and every part is put back before the piece sets are freed.
//
// The pace car (item 0 of the car set) may be a model of its own, its items
// 0-3 its wheel placements: it takes the same wheels and wheel angles as the
// body, so whichever of the two is drawn next shows them.
//
// State: the loaded models, the body style (0 road, 1 kest), the current
// body's wheel and figure slots with the figure's model, the pace car's
// wheel slots, and the part model table of the current damaged body. Main
// thread only.
#include "presentation/carmodels.h"

#include "presentation/carset.h"
#include "sim/damage.h"
#include "support/err.h"
#include "support/fxmath.h"
#include "support/wrap.h"

#include <algorithm>
#include <cstddef>

namespace {

// Load order: maker 0 front slow, medium, fast, rear slow, medium, fast;
// then maker 1 the same; then the two bodies.
constexpr const char* kFiles[] = {
    "sfront.3do",  "mfront.3do",  "ffront.3do",  "srear.3do",  "mrear.3do",  "frear.3do",
    "sfrontf.3do", "mfrontf.3do", "ffrontf.3do", "srearf.3do", "mrearf.3do", "frearf.3do",
    "kestcar.3do", "roadcar.3do",
};
constexpr int kModelCount = static_cast<int>(std::size(kFiles));
constexpr int kKestBody = kModelCount - 2;
constexpr int kRoadBody = kModelCount - 1;

// Load order of the damaged set; [style] picks the kest (1) or road (0) one.
constexpr const char* kDamagedFiles[] = {"dkestcar.3do", "droadcar.3do", "pieces.3do",
                                         "rpieces.3do"};
constexpr int kDamagedCount = static_cast<int>(std::size(kDamagedFiles));
constexpr int kDamagedBodyOf[2] = {1, 0};
constexpr int kPiecesOf[2] = {3, 2};

constexpr int kWheelNodes = 4;
constexpr int kFigureItem = 4;
constexpr int kDamagedFigureItem = 32;

// The four wheel placements of a car model and their model slots.
struct WheelNodes {
    ObjSlot slots[kWheelNodes];
    ObjSlot nodes[kWheelNodes];
};

struct Models {
    ObjectRecord* shared[kModelCount] = {};
    ObjectRecord* damaged[kDamagedCount] = {};
    int32_t style = 0;
    WheelNodes body; // the current body's
    WheelNodes pace; // the pace car's own (none when it is drawn on the body)
    // Where its wheels stand in its model, read once per pace car object: the
    // turns move the nodes.
    const ObjectRecord* paceFrom = nullptr;
    WheelNodePose paceWheelAt[kWheelNodes] = {};
    ObjSlot figureSlot;
    DlNode figureModel;
    CarPartModels parts[kCarModelParts];
};
Models m;

DlNode rootOf(ObjectRecord* o) {
    return o ? DlNode{o, o->root} : DlNode{};
}

ObjSlot itemModelSlot(ObjectRecord* o, int32_t item) {
    return o ? objChildSlot(objGetItem(o, item)) : ObjSlot{};
}

void freeShared(int last) {
    for (int i = last; i >= 0; --i) {
        if (m.shared[i]) objFree(m.shared[i]);
        m.shared[i] = nullptr;
    }
}

void freeDamaged(int last) {
    for (int i = last; i >= 0; --i) {
        if (m.damaged[i]) objFree(m.damaged[i]);
        m.damaged[i] = nullptr;
    }
}

WheelNodes wheelNodesOf(ObjectRecord* o) {
    WheelNodes w;
    for (int k = 0; k < kWheelNodes; ++k) {
        w.slots[k] = itemModelSlot(o, k);
        w.nodes[k] = o ? objGetItem(o, k) : ObjSlot{};
    }
    return w;
}

void buildPartTable() {
    ObjectRecord* body = carCurrentDamagedBody();
    ObjectRecord* pieces = carCurrentPieces();
    for (int i = 0; i < kCarFigurePart; ++i) {
        CarPartModels& p = m.parts[i];
        p.slot = itemModelSlot(body, 2 * i);
        p.second = itemModelSlot(body, 2 * i + 1);
        p.model[0] = objSlotModel(p.slot);
        p.model[1] = objSlotModel(itemModelSlot(pieces, 2 * i));
        p.model[2] = objSlotModel(itemModelSlot(pieces, 2 * i + 1));
        p.model[3] = objEmptyModel();
        p.secondModel = objSlotModel(p.second);
    }
    CarPartModels& figure = m.parts[kCarFigurePart];
    figure = {};
    figure.slot = itemModelSlot(body, kDamagedFigureItem);
    figure.model[0] = objSlotModel(figure.slot);
}

} // namespace

void carRestorePartModels() {
    for (int i = 0; i < kCarFigurePart; ++i) {
        const CarPartModels& p = m.parts[i];
        objSetSlotModel(p.slot, p.model[0]);
        objSetSlotModel(p.second, p.secondModel);
    }
}

int LoadCarModels() {
    for (int i = 0; i < kModelCount; ++i) {
        m.shared[i] = objLoad(kFiles[i]);
        if (!m.shared[i]) {
            freeShared(i - 1);
            errFlag = 1;
            return 1;
        }
    }
    m.style = 0;
    return 0;
}

void freeCarModels() {
    freeShared(kModelCount - 1);
    m.body = {};
    m.pace = {};
    m.paceFrom = nullptr;
    m.figureSlot = {};
    m.figureModel = {};
}

int loadDamagedModels() {
    for (int i = 0; i < kDamagedCount; ++i) {
        m.damaged[i] = objLoad(kDamagedFiles[i]);
        if (!m.damaged[i]) {
            freeDamaged(i - 1);
            errFlag = 1;
            return 1;
        }
    }
    buildPartTable();
    return 0;
}

void freeDamagedModels() {
    carRestorePartModels();
    freeDamaged(kDamagedCount - 1);
    std::fill(std::begin(m.parts), std::end(m.parts), CarPartModels{});
}

ObjectRecord* carWheelModel(int32_t speed, int32_t tyreMaker, int rear) {
    const int band = speed <= kWheelSlowMax ? 0 : speed <= kWheelMediumMax ? 1 : 2;
    const int maker = std::clamp(tyreMaker, 0, 1);
    return m.shared[6 * maker + 3 * (rear ? 1 : 0) + band];
}

void carSetModelWheels(int32_t speed, int32_t tyreMaker) {
    for (int k = 0; k < kWheelNodes; ++k) {
        const DlNode model = rootOf(carWheelModel(speed, tyreMaker, k >= 2));
        objSetSlotModel(m.body.slots[k], model);
        objSetSlotModel(m.pace.slots[k], model);
    }
}

WheelNodePose carWheelNodePose(int k, const WheelNodePose& at, uint32_t spin, int32_t steer) {
    constexpr uint32_t kHalfTurn = 0x80000000u;
    const uint32_t heading = (k < 2 ? uint32_t(steer) : 0u) + (k % 2 == 0 ? 0u : kHalfTurn);
    const uint32_t roll = k % 2 == 0 ? spin : 0u - spin;
    // The axle stands r above the node: the node goes where the turned
    // wheel keeps it there (at + r up - R x r up, R the node's rotation).
    FxMat3 r;
    fxMatFromAnglesT(r, heading, roll, 0);
    const int64_t axle = kWheelAxleHeight[k >= 2 ? 1 : 0];
    const auto off = [&](int row) {
        return int32_t((axle * (row == 2 ? 65536 : 0) - axle * r.m[row * 3 + 2]) >> 16);
    };
    const int32_t a1 = int32_t(heading), a2 = int32_t(roll);
    return {wrapAdd(at.x, off(0)), wrapAdd(at.y, off(1)), wrapAdd(at.z, off(2)), a1, a2, 0};
}

void carSetModelWheelAngles(uint32_t spin, int32_t steer) {
    const WheelPlacements places = dmgPlaceWheels(0);
    for (int k = 0; k < kWheelNodes; ++k) {
        const WheelPlacement& at = places.wheel[k];
        const WheelNodePose p = carWheelNodePose(k, {at.x, at.y, at.z, 0, 0, 0}, spin, steer);
        objSetPlacement(m.body.nodes[k], p.x, p.y, p.z, p.a1, p.a2, p.a3);
        const WheelNodePose q = carWheelNodePose(k, m.paceWheelAt[k], spin, steer);
        objSetPlacement(m.pace.nodes[k], q.x, q.y, q.z, q.a1, q.a2, q.a3);
    }
}

void carSetupModelNodes() {
    ObjectRecord* body = carCurrentBody();
    m.body = wheelNodesOf(body);
    ObjectRecord* pace = carPaceCarObject();
    m.pace = wheelNodesOf(pace);
    if (pace != m.paceFrom) {
        m.paceFrom = pace;
        for (int k = 0; k < kWheelNodes; ++k) {
            WheelNodePose& at = m.paceWheelAt[k];
            at = {};
            objGetPosition(m.pace.nodes[k], at.x, at.y, at.z);
        }
    }
    m.figureSlot = itemModelSlot(body, kFigureItem);
    m.figureModel = objSlotModel(m.figureSlot);
    carSetModelWheels(1, 0);
}

ObjectRecord* carPaceCarObject() {
    ObjectRecord* set = carSetObjects();
    const DlNode model = set ? objSlotModel(objChildSlot(objGetItem(set, 0))) : DlNode{};
    ObjectRecord* own = model.object;
    if (!own || model.word != own->root || objItemCount(own) < kWheelNodes) return nullptr;
    // The set's cars are made over its first sub-object, the body.
    if (!set->subObjects.empty() && own == set->subObjects.front()) return nullptr;
    const auto shared = [own](ObjectRecord* const* first, ObjectRecord* const* last) {
        return std::find(first, last, own) != last;
    };
    if (shared(std::begin(m.shared), std::end(m.shared)) || shared(std::begin(m.damaged), std::end(m.damaged)))
        return nullptr;
    return own;
}

void carSelectBodyStyle(int32_t style) {
    carRestorePartModels();
    if (style == 0 || style == 1) m.style = style;
    carSetupModelNodes();
    carSetBindObjects();
    buildPartTable();
}

void carHideCockpitFigure() {
    objSetSlotModel(m.figureSlot, objEmptyModel());
    objSetSlotModel(m.parts[kCarFigurePart].slot, objEmptyModel());
}

void carShowCockpitFigure() {
    objSetSlotModel(m.figureSlot, m.figureModel);
    objSetSlotModel(m.parts[kCarFigurePart].slot, m.parts[kCarFigurePart].model[0]);
}

ObjectRecord* carCurrentBody() {
    return m.shared[m.style == 1 ? kKestBody : kRoadBody];
}

ObjectRecord* carCurrentDamagedBody() {
    return m.damaged[kDamagedBodyOf[m.style]];
}

ObjectRecord* carCurrentPieces() {
    return m.damaged[kPiecesOf[m.style]];
}

const CarPartModels& carPartModels(int part) {
    return m.parts[std::clamp(part, 0, kCarModelParts - 1)];
}

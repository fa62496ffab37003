// A small car set for the car model and car set tests: every model a
// polygon whose colour tells which file and item it came from.
//   wheels: colour 200 + load index (0-11)
//   roadcar / kestcar: 5 placements, colours 10 + i / 20 + i
//   droadcar / dkestcar: 33 placements, colours 40 + i / 80 + i
//   rpieces / pieces: 32 placements, colours 120 + i / 160 + i
//   cars.3do: `cars` groups over sub-object 0, the road body; with a pace
//   car of its own, item 0 over sub-object 1, "pacecar": 4 placements,
//   colours 230 + i.
#pragma once

#include "graphics/assetfile.h"
#include "graphics/dlbuild.h"
#include "graphics/objload.h"
#include "support/hometree_testing.h"

#include <string>
#include <vector>

class CarModelFiles : public HomeTree {
  protected:
    static constexpr const char* kWheelNames[] = {"SFRONT",  "MFRONT",  "FFRONT",  "SREAR",
                                                  "MREAR",   "FREAR",   "SFRONTF", "MFRONTF",
                                                  "FFRONTF", "SREARF",  "MREARF",  "FREARF"};
    static constexpr const char* kSetDir = "c/CARS/CARS95/";

    static std::string encoded(const ObjectFile& f) {
        const std::vector<uint8_t> bytes = objEncodeFile(f);
        return std::string(bytes.begin(), bytes.end());
    }
    // An item list of n placements, item i over a polygon of colour first + i;
    // the object draws them all, in order.
    static std::string placements(int n, int32_t first) {
        DlBuilder b;
        const int32_t v = b.vertex(0, 0, 0);
        std::vector<int32_t> items;
        for (int i = 0; i < n; ++i) items.push_back(b.place(0, 0, 0, 0, 0, 0, b.poly(first + i, {v, v})));
        return encoded(b.file(b.items(b.group(items), items)));
    }
    static std::string carsObject(int n, bool paceCar) {
        DlBuilder b;
        std::vector<int32_t> items;
        for (int i = 0; i < n; ++i) items.push_back(b.group({DlBuilder::subObject(paceCar && i == 0 ? 1 : 0)}));
        std::vector<std::string> subObjects = {"ROADCAR"};
        if (paceCar) subObjects.push_back("PACECAR");
        return encoded(b.file(b.items(b.end(), items), {}, {}, subObjects));
    }
    // Every model file of a car set in `dir` (below drive C), and with
    // cars > 0 its "cars.3do" (and with paceCar the pace car's own model).
    void putCarModels(const std::string& dir, int cars, bool paceCar = false) const {
        for (int k = 0; k < 12; ++k) {
            DlBuilder b;
            const int32_t v = b.vertex(0, 0, 0);
            put(dir + kWheelNames[k] + ".3DO", encoded(b.file(b.poly(200 + k, {v, v}))));
        }
        put(dir + "ROADCAR.3DO", placements(5, 10));
        put(dir + "KESTCAR.3DO", placements(5, 20));
        put(dir + "DROADCAR.3DO", placements(33, 40));
        put(dir + "DKESTCAR.3DO", placements(33, 80));
        put(dir + "RPIECES.3DO", placements(32, 120));
        put(dir + "PIECES.3DO", placements(32, 160));
        if (paceCar) put(dir + "PACECAR.3DO", placements(4, 230));
        if (cars > 0) put(dir + "CARS.3DO", carsObject(cars, paceCar));
    }
    // The colour of a polygon model; -1 for another node, -2 for none.
    static int32_t colourOf(DlNode node) {
        if (!node.object) return -2;
        const int32_t* w = node.object->body.data() + node.word;
        return dlKind(w[0]) == DL_POLY ? w[DlPolyNode::kColour] : -1;
    }
    static int32_t slotColour(ObjSlot slot) { return colourOf(objSlotModel(slot)); }
    // The model of item i's placement.
    static int32_t itemColour(ObjectRecord* o, int32_t i) {
        return slotColour(objChildSlot(objGetItem(o, i)));
    }
};

// The LAKEVIEW circuit seen from the start line at 640x480: the generated
// art bound in memory and a camera 4 feet above the road, looking along the
// lap. drawFrame paints the sky, the horizon and the nine sections ahead,
// farthest first, with whole, half and quarter pieces as they come nearer.
#pragma once

#include "graphics/display.h"
#include "graphics/dlrender.h"
#include "graphics/drawlist.h"
#include "graphics/objload.h"
#include "graphics/viewport.h"
#include "sim/track.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/circuit.h"
#include "tools/mkdata/circuits_testing.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

// Builds everything a frame needs once, in the constructor, so that drawFrame can be called
// repeatedly and does only drawing work. The circuit text becomes a circuit, then art and track
// geometry, and the art is bound into the three objects that drawFrame walks. The frame buffer and
// textures are members because the display and the bound track are given pointers to them. The
// installed geometry is global state, released by the destructor.
struct StartLineScene {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480);
    CircuitArt art;
    ObjectRecord track, sky, horizon;
    std::vector<MipTexture> textures;
    WorldPose camera{};
    uint32_t heading = 0;

    StartLineScene() {
        std::ifstream in(std::filesystem::path(kCircuitSourceDir) / "LAKEVIEW.txt");
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        Circuit circuit;
        std::string error;
        if (!circuitBuild(text, &circuit, &error)) throw std::runtime_error(error);
        art = artBuildCircuit(circuit);
        trackInstallGeometry(circuit.geometry);
        gfxSetFrame(pixels.data(), 640, 480, 640, 100);
        viewInitViewports();
        // All textures are copied before objBind takes addresses into the vector, since a later
        // push_back could move them.
        for (const NamedTexture& t : art.textures) textures.push_back(t.texture);
        if (!objBind(art.track, {&textures[0], &textures[1]}, {}, {}, track) ||
            !objBind(art.sky, {}, {}, {}, sky) || !objBind(art.horizon, {}, {}, {}, horizon))
            throw std::runtime_error("the generated art does not bind");
        // The height is 24000 units, 6000 to the foot. The track geometry must already be
        // installed for this call and the heading lookup.
        trackToWorldAbove(&camera, 0, 0, 4 * 6000);
        heading = trackSection(0).heading;
    }
    ~StartLineScene() { trackFreeGeometry(); }

    void drawFrame() {
        std::fill(pixels.begin(), pixels.end(), uint8_t(0));
        // Sky and horizon are drawn from the origin with only the heading applied, so the camera's
        // position does not shift them.
        viewPushCamera(0, 0, 0, heading, 0, 0);
        dlDrawObject(&sky);
        dlDrawObject(&horizon);
        viewPop();
        viewPushCamera(camera.x, camera.y, camera.z, heading, 0, 0);
        const int32_t first = art.firstRecord;
        // Nearer sections are painted over farther ones. Section 2 ahead, for example, starts at
        // first + 2 * SECTION_WORDS.
        for (int32_t ahead = kSectionWindow; ahead >= 0; --ahead) {
            const int32_t record = first + ahead * SECTION_WORDS;
            const auto piece = [&](int32_t word) {
                dlDrawNode(objResolve(&track, track.body[size_t(record + word)]));
            };
            // Sections 6 and beyond are one piece, 5 and 4 two halves, 3 to 0 four quarters; the
            // last piece goes first to keep the far-to-near order.
            if (ahead >= 6) {
                piece(SECTION_WHOLE);
            } else if (ahead >= 4) {
                piece(SECTION_HALF1 + 1);
                piece(SECTION_HALF1);
            } else {
                for (int32_t q = 3; q >= 0; --q) piece(SECTION_QUARTER1 + q);
            }
        }
        viewPop();
    }
};

// The printed report of a saved game's session block on arbitrary bytes (cut
// or padded with zeros to the block's size), for each kind that prints a
// block: every block prints without reading outside it, every text lies on
// the page's width, and a line below the page's top.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/printout.h"
#include "sim/sessionblock.h"

namespace {

class CheckingContext : public PrintContext {
  public:
    int32_t PageWidth() const override { return 2400; }
    int32_t PageHeight() const override { return 3300; }
    int32_t SelectFont(const QString&, int32_t height, int32_t, bool) override { return height; }
    int32_t TextWidth(const std::string& text) override { return int32_t(text.size()) * 30; }
    void TextOut(int32_t x, int32_t y, const std::string& text) override {
        if (x < -int32_t(text.size()) * 30 || x > PageWidth() || y < 0) std::abort();
        if (text.size() >= kSessionBlockTextBytes) std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(kSessionBlockBytes);
    std::memcpy(block.data(), data, size < block.size() ? size : block.size());
    for (PrintKind kind : {PrintKind::singleRace, PrintKind::season, PrintKind::qualifyStandings,
                           PrintKind::raceStandings}) {
        APXPrintOut printout(kind, "fuzz.rac", "fuzz", block);
        CheckingContext dc;
        if (!printout.PrintPage(dc)) std::abort();
    }
    return 0;
}

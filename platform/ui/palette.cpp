// Emulated system palette, logical palettes and 8-bit pictures; see palette.h.
#include "platform/ui/palette.h"

#include "platform/ui/window.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The 20 static colours of a 256-colour display: 10 at the bottom, 10 at the top.
constexpr std::array<QRgb, 2 * kSysPalStatic> kStatic = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
    qRgb(192, 220, 192), qRgb(166, 202, 240), qRgb(255, 251, 240), qRgb(160, 160, 164),
    qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255),
};

constexpr int kFirstFree = kSysPalStatic;
// 256 - 10 - 1 = 245 is itself a free entry, so loops over the free entries include kLastFree.
constexpr int kLastFree = kSysPalSize - kSysPalStatic - 1;

// Three parallel arrays indexed by system entry. A null owner on a non-static entry means it can
// be claimed; static entries never get an owner. Owners are only compared, never followed.
struct SystemPalette {
    std::array<QRgb, kSysPalSize> colour{};
    std::array<const TPalette*, kSysPalSize> owner{}; // holder of a free entry
    std::array<bool, kSysPalSize> reserved{};         // taken for animation
};

SystemPalette makeSystemPalette() {
    SystemPalette s;
    s.colour.fill(qRgb(0, 0, 0));
    for (int i = 0; i < kSysPalStatic; ++i) {
        s.colour[i] = kStatic[i];
        // With i = 0 this pair of lines fills entries 0 and 246, with i = 9 entries 9 and 255, so
        // white ends up last.
        s.colour[kSysPalSize - kSysPalStatic + i] = kStatic[kSysPalStatic + i];
    }
    return s;
}

SystemPalette sys = makeSystemPalette();

bool isStatic(int i) {
    return i < kFirstFree || i > kLastFree;
}

// The squared distance orders colours as the real one would. Its maximum, 3 * 255 * 255 = 195075,
// fits an int easily.
int distance(QRgb a, QRgb b) {
    int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// On a tie the lowest index wins, because only a strictly smaller distance replaces the best. A
// count of 0 also gives 0, so callers must rule out an empty table before using the result as an
// index.
template <typename Colours> int nearest(const Colours& colours, int count, QRgb c) {
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        int d = distance(colours[i], c);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Pixels on a true-colour screen do not follow a changed system entry by
// themselves: repaint everything.
void repaintScreen() {
    // Palettes can be realised without an application; there are no widgets to repaint then.
    if (!QApplication::instance()) return;
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

} // namespace

void sysPalReset() {
    sys = makeSystemPalette();
}

QRgb sysPalColour(int index) {
    return index >= 0 && index < kSysPalSize ? sys.colour[index] : qRgb(0, 0, 0);
}

std::vector<QRgb> sysPalColours() {
    return {sys.colour.begin(), sys.colour.end()};
}

// ---- TPalette ----------------------------------------------------------------

TPalette::TPalette(std::span<const PaletteEntry> entries)
    : entries_(entries.begin(), entries.end()) {}

TPalette::TPalette(const QList<QRgb>& colours, uint8_t flags) {
    for (QRgb c : colours) {
        entries_.push_back({static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
                            static_cast<uint8_t>(qBlue(c)), flags});
    }
}

// The system palette holds raw pointers to its owners. Left behind, one could match a later
// palette created at the same address.
TPalette::~TPalette() {
    Unrealize();
}

PaletteEntry TPalette::GetEntry(int index) const {
    return index >= 0 && index < GetNumEntries() ? entries_[index] : PaletteEntry{};
}

bool TPalette::SetEntries(int start, std::span<const PaletteEntry> entries) {
    // The range is checked before anything is copied, so a refused call changes nothing. In a
    // palette of 2 entries, start 1 with 2 new ones gives 3 > 2 and is refused.
    if (start < 0 || start + static_cast<long>(entries.size()) > GetNumEntries()) return false;
    std::copy(entries.begin(), entries.end(), entries_.begin() + start);
    return true;
}

bool TPalette::AnimatePalette(int start, std::span<const PaletteEntry> entries) {
    if (start < 0 || start + static_cast<long>(entries.size()) > GetNumEntries()) return false;
    bool changed = false;
    for (size_t k = 0; k < entries.size(); ++k) {
        int i = start + static_cast<int>(k);
        // Only entries made for animation change; their flags stay.
        if (!(entries_[i].flags & PC_RESERVED)) continue;
        uint8_t flags = entries_[i].flags;
        entries_[i] = entries[k];
        // The copy brought the caller's flags along. Without PC_RESERVED the next animation would
        // skip this entry.
        entries_[i].flags = flags;
        int slot = realized_ ? slots_[i] : -1;
        // Another palette may have taken the slot since, or the entry may only have got a nearest
        // match. Its logical colour changes then, but the system entry is left alone.
        if (slot >= 0 && sys.owner[slot] == this && sys.reserved[slot]) {
            sys.colour[slot] = entries_[i].rgb();
            changed = true;
        }
    }
    if (changed) repaintScreen();
    return true;
}

// Entries are settled in order: keep a slot that is still right, share an equal colour, claim a
// free slot, or settle for the nearest. Earlier entries therefore get the free slots first.
// Repeating the call with nothing altered returns 0 and broadcasts nothing.
int TPalette::Realize(TWindow* cause, bool background) {
    if (!background) {
        for (int s = kFirstFree; s <= kLastFree; ++s) {
            if (sys.owner[s] != this) {
                // Only the ownership goes; the colour stays until somebody claims the entry, so
                // claiming it for the same colour does not count as a change.
                sys.owner[s] = nullptr;
                sys.reserved[s] = false;
            }
        }
    }
    std::vector<int> mapping(entries_.size(), -1);
    // Entries still holding their system entry keep it.
    if (realized_) {
        // entries_ keeps its size after construction, so slots_ has an element for each i. An
        // entry recoloured by SetEntries fails the colour test and is mapped afresh below.
        for (size_t i = 0; i < entries_.size(); ++i) {
            int s = slots_[i];
            if (s >= 0 && !isStatic(s) && sys.owner[s] == this &&
                sys.colour[s] == entries_[i].rgb())
                mapping[i] = s;
        }
    }
    int changes = 0;
    int nextFree = kFirstFree;
    auto takeFree = [&]() -> int {
        while (nextFree <= kLastFree && sys.owner[nextFree]) ++nextFree;
        // nextFree only moves forward, so all claims together scan the range once. -1 means that
        // every free entry is held.
        return nextFree <= kLastFree ? nextFree++ : -1;
    };
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (mapping[i] >= 0) continue;
        const PaletteEntry& e = entries_[i];
        QRgb c = e.rgb();
        if (!(e.flags & (PC_RESERVED | PC_NOCOLLAPSE))) {
            for (int s = 0; s < kSysPalSize; ++s) {
                // An unowned entry does not count even if its colour matches, since whoever claims
                // it later may recolour it.
                if ((isStatic(s) || sys.owner[s]) && sys.colour[s] == c) {
                    mapping[i] = s;
                    break;
                }
            }
            if (mapping[i] >= 0) continue;
        }
        int s = takeFree();
        if (s >= 0) {
            if (sys.colour[s] != c) ++changes;
            sys.colour[s] = c;
            sys.owner[s] = this;
            sys.reserved[s] = (e.flags & PC_RESERVED) != 0;
            mapping[i] = s;
        } else {
            // No entry is unowned at this point, so the search covers just static and held
            // colours.
            mapping[i] = nearest(sys.colour, kSysPalSize, c);
        }
    }
    // The new mapping is stored before the broadcast, because a window's handler may draw with
    // this palette or realise it again.
    slots_ = std::move(mapping);
    matchColours_.clear();
    for (const PaletteEntry& e : entries_) matchColours_.push_back(e.rgb());
    realized_ = true;
    if (changes > 0) {
        repaintScreen();
        TWindow::BroadcastPaletteChanged(cause);
    }
    return changes;
}

void TPalette::Unrealize() {
    for (int s = kFirstFree; s <= kLastFree; ++s) {
        if (sys.owner[s] == this) {
            sys.owner[s] = nullptr;
            sys.reserved[s] = false;
        }
    }
    // Render falls back to the static colours from here on and no longer reads the slots.
    realized_ = false;
    slots_.clear();
}

int TPalette::SystemIndex(int entry) const {
    return realized_ && entry >= 0 && entry < GetNumEntries() ? slots_[entry] : -1;
}

// ---- TDib --------------------------------------------------------------------

TDib::TDib(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_Indexed8) {
    image_.setColorCount(256);
    for (int i = 0; i < 256; ++i) image_.setColor(i, qRgb(0, 0, 0));
    // QImage does not initialise its pixels, so they are cleared explicitly.
    image_.fill(0);
}

TDib::TDib(const QImage& image)
    : image_(image.format() == QImage::Format_Indexed8
                 ? image
                 : image.convertToFormat(QImage::Format_Indexed8)) {}

QImage TDib::Render(const TPalette* selected, const QRect& src) const {
    QRect r = src.isNull() ? image_.rect() : src.intersected(image_.rect());
    // What each pixel value shows, worked out once per drawing.
    std::array<QRgb, 256> shown{};
    const bool usePalette = selected && selected->IsRealized() && selected->GetNumEntries() > 0;
    for (int v = 0; v < 256; ++v) {
        if (paletteIndices_) {
            if (usePalette) {
                // A pixel value beyond the palette uses entry 0: with 4 entries, value 7 is drawn
                // as entry 0.
                int entry = v < selected->GetNumEntries() ? v : 0;
                shown[v] = sysPalColour(selected->slots_[entry]);
            } else {
                shown[v] = v < kSysPalStatic ? kStatic[v] : qRgb(0, 0, 0);
            }
        } else {
            QRgb c = v < image_.colorCount() ? image_.color(v) : qRgb(0, 0, 0);
            if (usePalette) {
                // The match is made against the colours at realisation, the result against the
                // system palette of now. That way a pixel stays with its entry while animation
                // changes the entry's colour.
                int entry = nearest(selected->matchColours_, selected->GetNumEntries(), c);
                shown[v] = sysPalColour(selected->slots_[entry]);
            } else {
                shown[v] = kStatic[nearest(kStatic, static_cast<int>(kStatic.size()), c)];
            }
        }
    }
    QImage out(r.size(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y) {
        const uint8_t* in = image_.constScanLine(r.top() + y) + r.left();
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < r.width(); ++x) o[x] = shown[in[x]];
    }
    return out;
}

void TDib::Draw(QPainter& painter, QPoint dest, const TPalette* selected, QRect src) const {
    painter.drawImage(dest, Render(selected, src));
}

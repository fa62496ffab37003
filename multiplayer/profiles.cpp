// Connection entries and modem definitions (see profiles.h).
//
// A file is read whole into memory (they are a few hundred bytes) and cut
// into lines at LF, CR dropped; a line longer than the limit is cut there.
// The first word of a line is its key, the value the rest after the blanks
// that follow it. No state of its own: the fields are ConnectionSettings'.
#include "multiplayer/profiles.h"

#include "multiplayer/serial.h"
#include "sim/racetick.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Indexed by MdlKey, so the order must match that enum: "PORT" stands at 6 because MDL_PORT is 6.
// A key added to one and not to the other shifts every key after it to the wrong field.
constexpr const char* kKeys[] = {"Null",   "DESCRIPT", "CONNECTION", "DATABITS", "STOPBITS", "PARITY",
                                 "PORT",   "IRQ",      "BAUD",       "NUMBER",   "INIT",     "PREFIX",
                                 "SUFFIX", "HANG",     "ANSWER",     "IPXUser"};
constexpr size_t kEntryLine = 255;
constexpr size_t kDefinitionLine = 256;
// The read loop takes no further block once this many bytes are held, which bounds the memory a
// huge file can use.
constexpr int32_t kMaxFile = 1 << 20;
constexpr char kModemsFile[] = "modems.cfg";

// A '.' anywhere in the name counts as an extension: "FRIEND" becomes "FRIEND.mdl", "lastdial.md1"
// stays as it is.
std::string entryName(const char* name) {
    std::string n = name;
    if (n.find('.') == std::string::npos) n += ".mdl";
    return n;
}

// The whole file in the home folder; false when it cannot be read.
bool readHomeFile(const std::string& name, std::string& out) {
    // Must come before the open, since the file names carry no folder of their own.
    if (fileChdir(libHomeDir()) != 0) return false;
    const FileHandle h = fileOpen(name.c_str());
    if (h == -1) return false;
    out.clear();
    char buf[4096];
    for (int32_t n; (n = fileRead(h, buf, sizeof buf)) > 0 && int32_t(out.size()) < kMaxFile;) out.append(buf, size_t(n));
    fileClose(h);
    return true;
}

bool saveHomeFile(const std::string& name, const std::string& text) {
    if (fileChdir(libHomeDir()) != 0) return false;
    const FileHandle h = fileSaveBegin(name.c_str());
    if (h == -1) return false;
    // A failed write does not return early: the save is still ended, and the flag tells
    // fileSaveEnd whether the new text is complete.
    const bool written = fileWrite(h, text.data(), int32_t(text.size())) == 0;
    return fileSaveEnd(h, name.c_str(), written) == 0;
}

// Empty lines are kept as empty strings, but a text ending in LF gives no extra one after it.
// "A\r\nB" gives "A" and "B".
std::vector<std::string> lines(const std::string& text, size_t limit) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // CR LF ends a line; a CR left at its end (a file cut after one) is no text either.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        // Cut after the CRs are gone, so they do not count toward the limit. The rest of a long
        // line is dropped, not carried on as another line.
        if (line.size() > limit) line.resize(limit);
        out.push_back(line);
        at = end + 1;
    }
    return out;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// The key word and the value of a line.
void split(const std::string& line, std::string& key, std::string& value) {
    // The key starts in the first column, so a line that begins with a blank has an empty key,
    // which matches nothing. Blanks inside and after the value are kept: "DESCRIPT   spaced  out"
    // gives "spaced  out".
    size_t k = 0;
    while (k < line.size() && !blank(line[k])) ++k;
    size_t v = k;
    while (v < line.size() && blank(line[v])) ++v;
    key = line.substr(0, k);
    value = line.substr(v);
}

// The search starts at 1, yet a "Null" line ends the same way as an unknown word: MDL_NULL, which
// mdlApplyKey passes over.
int32_t keyNumber(const std::string& key) {
    for (int32_t i = 1; i <= MDL_IPXUSER; ++i)
        if (key == kKeys[i]) return i;
    return MDL_NULL;
}

// Takes the lines from `from` up to but not including `to`, in file order, so the last accepted
// value wins when a key is repeated.
void applyLines(const std::vector<std::string>& all, size_t from, size_t to) {
    std::string key, value;
    for (size_t i = from; i < to; ++i) {
        split(all[i], key, value);
        mdlApplyKey(keyNumber(key), value.c_str());
    }
}

// Tells whether a line opens a block. A null name asks only that; otherwise name is written on a
// match and left alone on any other line.
bool modelLine(const std::string& line, std::string* name) {
    std::string key, value;
    split(line, key, value);
    if (key != "MODEM") return false;
    if (name) *name = value;
    return true;
}

} // namespace

void mdlApplyKey(int32_t key, const char* value) {
    ConnectionSettings& s = connectionSettings();
    // Parsed for every key, though the text keys ignore it. An empty or wordy value gives 0, and
    // the clamp matters where long is 64 bits: 99999999999 becomes INT32_MAX instead of wrapping.
    const int32_t n = int32_t(std::clamp<long>(std::strtol(value, nullptr, 10), INT32_MIN, INT32_MAX));
    switch (key) {
    case MDL_DESCRIPT: connSetText(s.description, value); break;
    case MDL_NUMBER: connSetText(s.number, value); break;
    case MDL_INIT: connSetText(s.init, value); break;
    case MDL_PREFIX: connSetText(s.prefix, value); break;
    case MDL_SUFFIX: connSetText(s.suffix, value); break;
    case MDL_HANG: connSetText(s.hangUp, value); break;
    case MDL_ANSWER: connSetText(s.answer, value); break;
    case MDL_IPXUSER: connSetText(s.ipxUser, value); break;
    case MDL_CONNECTION:
        if (n >= kLinkDirect && n <= kLinkAppleTalk) s.kind = n;
        break;
    case MDL_DATABITS: s.dataBits = n; break;
    case MDL_STOPBITS: s.stopBits = n; break;
    case MDL_IRQ: s.irq = n; break;
    case MDL_PORT:
        // Files count ports from 1, the field from 0: PORT 3 gives portIndex 2.
        if (n >= 1 && n <= 4) s.portIndex = n - 1;
        break;
    case MDL_PARITY:
        if (value[0] != '\0') s.parity = value[0];
        break;
    case MDL_BAUD:
        // Only the index is set here, and a rate not listed falls to 0. The rate in s.baud is
        // untouched until mdlLoad derives it from the index.
        s.speedIndex = n == 14400 ? 1 : n == 19200 ? 2 : n == 28800 ? 3 : n == 38400 ? 4 : 0;
        break;
    default: break;
    }
}

int mdlSave(const char* name) {
    const ConnectionSettings& s = connectionSettings();
    char text[2048];
    int used = std::snprintf(text, sizeof text,
                             "DESCRIPT %s\r\nCONNECTION %d\r\nDATABITS %d\r\nSTOPBITS %d\r\nPARITY %c\r\n"
                             "PORT %d\r\nIRQ %d\r\nBAUD %d\r\nNUMBER %s\r\nINIT %s\r\nPREFIX %s\r\n"
                             "SUFFIX %s\r\nHANG %s\r\nANSWER %s\r\n",
                             s.description, s.kind, s.dataBits, s.stopBits, s.parity, s.portIndex + 1, s.irq,
                             s.baud, s.number, s.init, s.prefix, s.suffix, s.hangUp, s.answer);
    // Written only when there is a name, so other entries end at ANSWER. With the texts held to 80
    // characters the first part stays far below the buffer's size, and `used` is a valid place to
    // go on from.
    if (s.ipxUser[0] != '\0') std::snprintf(text + used, sizeof text - size_t(used), "IPXUser %s\r\n", s.ipxUser);
    return saveHomeFile(entryName(name), text) ? 1 : 0;
}

int mdlLoad(const char* name) {
    std::string text;
    if (!readHomeFile(entryName(name), text)) return 0;
    const std::vector<std::string> all = lines(text, kEntryLine);
    // The settings are not reset first, so a key the file lacks, or whose value is refused, leaves
    // the field as it was.
    applyLines(all, 0, all.size());
    ConnectionSettings& s = connectionSettings();
    // Filled with the present values before the call, then copied back, so the base, IRQ and rate
    // agree with the indexes just loaded.
    LinkPortParams port{s.portBase, s.irq, s.baud};
    linkSetPortParams(port, s.portIndex, s.irqIndex, s.speedIndex);
    s.portBase = port.base;
    s.irq = port.irq;
    s.baud = port.speed;
    return 1;
}

int AppendModemDefinition(const char* model) {
    const ConnectionSettings& s = connectionSettings();
    std::string text;
    readHomeFile(kModemsFile, text); // a missing file starts empty
    char block[1024];
    // The leading CR LF ends whatever line the file stopped in, so "MODEM" always starts a line of
    // its own. The closing line of one blank has an empty key and is ignored on loading.
    std::snprintf(block, sizeof block,
                  "\r\nMODEM %s\r\nINIT %s\r\nPREFIX %s\r\nSUFFIX %s\r\nANSWER %s\r\nHANG %s\r\nBAUD %d\r\n \r\n",
                  model, s.init, s.prefix, s.suffix, s.answer, s.hangUp, s.baud);
    return saveHomeFile(kModemsFile, text + block) ? 1 : 0;
}

int modemLoadDefinition(const char* model) {
    std::string text;
    if (!readHomeFile(kModemsFile, text)) {
        errorBox("Can't find custom modem data file 'MODEMS.CFG'");
        return 0;
    }
    const std::vector<std::string> all = lines(text, kDefinitionLine);
    for (size_t i = 0; i < all.size(); ++i) {
        std::string name;
        // The first block with the name wins; later ones of the same name are not reached.
        if (!modelLine(all[i], &name) || name != model) continue;
        size_t end = i + 1;
        while (end < all.size() && !modelLine(all[end], nullptr)) ++end;
        ConnectionSettings& s = connectionSettings();
        // Reset only once the model is found, so a failed search changes nothing. Without the
        // defaults, a block lacking a command would keep the one of the model loaded before.
        connSetText(s.init, "ATZ^M");
        connSetText(s.prefix, "ATDT");
        connSetText(s.suffix, "^M");
        connSetText(s.answer, "ATA^M");
        connSetText(s.hangUp, "ATH0^M");
        applyLines(all, i + 1, end);
        return 1;
    }
    errorBox("Can't locate modem information!");
    return 0;
}

std::vector<std::string> modemListNames() {
    std::vector<std::string> names;
    std::string text, name;
    if (!readHomeFile(kModemsFile, text)) return names;
    for (const std::string& line : lines(text, kDefinitionLine))
        if (modelLine(line, &name)) names.push_back(name);
    return names;
}

int modemRemoveDefinition(const char* model, bool every) {
    std::string text;
    if (!readHomeFile(kModemsFile, text)) return 0;
    const std::vector<std::string> all = lines(text, kDefinitionLine);
    std::string kept, name;
    bool removing = false, removed = false;
    for (const std::string& line : all) {
        // Decided at each MODEM line and held until the next, so a block goes with all its lines,
        // including the empty line in front of the following block. Unless every is set, removed
        // keeps a second block of the same name. Lines before the first MODEM are kept.
        if (modelLine(line, &name)) removing = name == model && (every || !removed);
        removed = removed || removing;
        if (!removing) kept += line + "\r\n";
    }
    // Saved even when no block matched, so 1 does not mean that something was removed.
    return saveHomeFile(kModemsFile, kept) ? 1 : 0;
}

// PROFILES - the connection entry files and the modem definitions file.
//
// An entry file (the entry's name plus ".mdl", and "lastdial.md1", the
// settings last used) holds one "KEY value" line per field of the current
// ConnectionSettings, CR LF ended, in a fixed order. "modems.cfg" holds one
// block per modem model: a "MODEM <name>" line, then the model's command
// lines and its bit rate. Both live in the game's home folder and are read
// and written through the file layer; a file is saved whole (a temporary
// renamed over the old one). Keys are compared case-sensitively; text
// values are cut at 80 characters; a PORT outside 1..4 or a CONNECTION
// outside 0..3 is not taken. Main thread or session thread, one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Keys, numbered as the files' lookup table numbers them.
enum MdlKey : int32_t {
    MDL_NULL = 0,
    MDL_DESCRIPT, MDL_CONNECTION, MDL_DATABITS, MDL_STOPBITS, MDL_PARITY, MDL_PORT, MDL_IRQ, MDL_BAUD,
    MDL_NUMBER, MDL_INIT, MDL_PREFIX, MDL_SUFFIX, MDL_HANG, MDL_ANSWER, MDL_IPXUSER,
};

// Writes the current settings to an entry file (".mdl" added to a name
// without a '.'); 1, or 0 when the home folder or the file fails.
int mdlSave(const char* name);
// Reads an entry file into the current settings and derives the port
// base, the IRQ and the bit rate; 1, or 0 when the file cannot be read.
int mdlLoad(const char* name);
// Sets one field from its key number and the text of its value.
void mdlApplyKey(int32_t key, const char* value);

// Appends a definition of the current command texts and bit rate under a
// model name to "modems.cfg"; 1 on success.
int AppendModemDefinition(const char* model);
// The model names of "modems.cfg" in the file's order (empty when it is
// missing); a name may come more than once.
std::vector<std::string> modemListNames();
// Removes the first block of the model named exactly, or every block with
// every set, and saves the file whole; 1 when the file was saved.
int modemRemoveDefinition(const char* model, bool every);
// Resets the five command texts to their defaults and applies the block of
// the model named exactly; 1 when found. The missing file and the missing
// model are shown in the error box.
int modemLoadDefinition(const char* model);

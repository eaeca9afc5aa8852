/*
 * Checks or writes the two words that open a mountain file and leaves the stream at its first
 * section.
 */
#include "game/MountainFile.h"

#include "core/Error.h"
#include "core/Utility.h"

namespace MountainFile {

void ReadHeader(FILE* file, const char* fileName) {
    if (Utility::ReadU32LE(file) != Signature) throw Error("Input file '%s' is not a Kestrune terrain.", fileName);
    int32_t version = static_cast<int32_t>(Utility::ReadU32LE(file));
    // Tested before the version is judged, so a file cut short is reported as no terrain rather
    // than as an old or new version.
    if (Utility::ReadPastEnd(file)) throw Error("Input file '%s' is not a Kestrune terrain.", fileName);
    // The version is signed, so a word of 0xFFFFFFFF counts as -1 and is reported as old.
    if (version <= 11) throw Error("Input file '%s' is an old version.  Resave from latest Pistorel.", fileName);
    if (version != Version) {
        throw Error("Input file '%s' is in a new format.  You need an updated kestrune.exe in order to load it.",
                    fileName);
    }
}

bool WriteHeader(FILE* file) {
    return Utility::WriteU32LE(file, Signature) == 4 && Utility::WriteU32LE(file, static_cast<uint32_t>(Version)) == 4;
}

}  // namespace MountainFile

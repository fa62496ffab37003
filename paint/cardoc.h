// CARDOC - the car document: the driver record and the car file behind the
// canvas. Open reads a ".car" into copies of the canvas's car model and
// applies them only when the whole file matched; Commit writes the file
// whole through a temporary file renamed over the old one, so a failed save
// leaves the last good car. One document per canvas; the frame owns both.
#pragma once

#include "paint/canvas.h"
#include "shell/carpaint.h"

#include <string>

// Car files above this size are refused before they are read.
inline constexpr int64_t kCarFileMaxSize = 4 << 20;

class CarDocument {
  public:
    CarDocument() : driver_(paintNewDriver()) {}

    const std::string& path() const { return path_; }
    bool isNewCar() const { return newCar_; }
    const DriverEntry& driver() const { return driver_; }

    // Reads the car at path into the canvas. False, with the reason, for a
    // file that cannot be read or does not match the car model: the canvas,
    // the driver record and the path are then as they were.
    bool Open(const std::string& path, PaintCanvas& canvas, std::string* why);
    // Writes the canvas's car to path (the document's own when empty) and
    // makes it the document's path; the canvas is clean after it.
    bool Commit(PaintCanvas& canvas, const std::string& path, std::string* why);

  private:
    DriverEntry driver_;
    std::string path_;
    bool newCar_ = true;
};

// The name a save dialog's choice is saved under: ".car" appended unless the
// name already ends in it (any letter case).
std::string carDocPathWithExtension(const std::string& chosen);
// True when the text from the name's last dot on is ".car" in any case.
bool carDocHasCarExtension(const std::string& name);

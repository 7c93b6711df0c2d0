// The picture of the picture window (Alt G) and its files: a GROB file
// read as it is, a PNG file turned into a GROB, a GROB saved in place or
// written as a PNG beside it. Files go through dos/, replaced atomically.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hp48/grob.h"

struct Picture {
  std::string Folder;         // DOS folder of the files
  std::string Name;           // the GROB file's DOS name (NAME.GRO for a PNG)
  std::vector<uint8_t> File;  // the bytes of the whole GROB file
  hp48::GrobLayout Layout;
  bool FromPng = false;  // made from the PNG file PngName: NAME.GRO is still to be written
  std::string PngName;

  // The end of the object in File: what follows it (a transfer's padding)
  // is not part of the picture.
  size_t ObjectEnd() const { return hp48::kGrobRowsAt + static_cast<size_t>(Layout.Height) * Layout.RowBytes; }
  bool At(uint32_t x, uint32_t y) const { return hp48::GrobPixel(File.data(), Layout, x, y); }
  void Toggle(uint32_t x, uint32_t y) { hp48::ToggleGrobPixel(File.data(), Layout, x, y); }
};

// Reads folder\name: a GROB file, or a PNG file turned into the GROB of
// NAME.GRO (not written yet). False when it is neither: why then holds the
// lines of a short message (UTF-8, at most 49 characters each).
bool LoadPicture(const std::string& folder, const std::string& name, Picture& p, std::vector<std::string>& why);

// The name beside name with another extension: "EZTITLE.GRO", ".PNG" gives
// "EZTITLE.PNG"; a name without one gets it added.
std::string SiblingName(const std::string& name, const std::string& extension);

// The DOS path of a name in the picture's folder.
std::string PathIn(const Picture& p, const std::string& name);
// True when something of that name is in the picture's folder.
bool NameTaken(const Picture& p, const std::string& name);

// Writes the GROB file, header and object, replacing what the name held
// (a DOS error code, dos::Ok when done). A transfer's padding after the
// object is left out: an HP48S or SX takes a file longer than its object
// as a string.
int SavePicture(const Picture& p);
// Writes the picture as the PNG file name beside it, 1 bit per pixel,
// black where the calculator's pixel is on.
int WritePicturePng(const Picture& p, const std::string& name);

// A DOS error in words for the window's message row (UTF-8).
std::string WriteErrorText(int dosError);

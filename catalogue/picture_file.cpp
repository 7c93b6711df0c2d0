/*
 * Loads a picture from a GROB or PNG file and writes it back as either. Whatever the source, a
 * loaded Picture holds the bytes of a GROB file in File and its dimensions in Layout, so saving
 * and exporting need not know where it came from. LoadPicture chooses the reader by content and
 * explains a refusal in French lines for the user. Both writers go through ReplaceWith and return
 * a DOS error code, which WriteErrorText puts into words.
 */
#include "catalogue/picture_file.h"

#include "catalogue/scan.h"
#include "dos/dos.h"
#include "hp48/object.h"
#include "image/png.h"

namespace {

// A GROB file is at most 2^20 nibbles and a transfer's padding; a PNG of a
// picture the calculator can hold is far smaller than this.
constexpr uint32_t kMaxFileBytes = 16u << 20;

enum class ReadOutcome { Ok, Unreadable, TooLarge };

ReadOutcome ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  uint64_t size = 0;
  // size is the file's whole size even when it exceeds the limit, which is how a file that is too
  // large is told from one that cannot be read.
  if (dos::ReadWholeFile(path, kMaxFileBytes, bytes, size) != dos::Ok) return ReadOutcome::Unreadable;
  return size > kMaxFileBytes ? ReadOutcome::TooLarge : ReadOutcome::Ok;
}

// Given to DecodePng as its size test, so a PNG is judged by the bytes of the GROB it would
// become, not by its own length.
bool FitsTheCalculator(uint32_t width, uint32_t height) {
  return hp48::GrobBytes(width, height) <= hp48::kMaxGrobBytes;
}

std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A blank goes in wherever a multiple of three digits is left: 1234567 gets one with 6 left
    // and one with 3 left, giving 1 234 567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

std::string SizeText(uint32_t width, uint32_t height) { return std::to_string(width) + " x " + std::to_string(height); }

bool FromPng(const std::vector<uint8_t>& bytes, const std::string& name, Picture& p, std::vector<std::string>& why) {
  image::PngRead png = image::DecodePng(bytes.data(), bytes.size(), FitsTheCalculator);
  switch (png.Fault) {
    case image::PngFault::None: break;
    case image::PngFault::TooLarge:
      why = {"Image trop grande pour la HP48 :", SizeText(png.Width, png.Height) + " pixels",
             "un GROB y tient en " + Thousands(hp48::kMaxGrobBytes) + " octets au plus,",
             "la mémoire libre d'une HP48GX (2048 x 499)."};
      return false;
    default: why = {"PNG endommagé ou illisible"}; return false;
  }
  // The picture is turned into a complete GROB file here, so p.File never holds PNG bytes.
  std::string file = hp48::MakeGrobFile(png.Width, png.Height, png.Picture.Bits.data());
  p.File.assign(file.begin(), file.end());
  p.Layout = {png.Width, png.Height, hp48::GrobRowBytes(png.Width)};
  p.FromPng = true;
  p.PngName = name;
  // Saving uses Name, so a picture read from A.PNG is saved as A.GRO; PngName keeps the name it
  // was read from.
  p.Name = SiblingName(name, ".GRO");
  return true;
}

bool FromGrob(std::vector<uint8_t>& bytes, Picture& p, std::vector<std::string>& why) {
  hp48::GrobRead g = hp48::ReadGrob(bytes.data(), bytes.size());
  switch (g.Fault) {
    case hp48::GrobFault::None: break;
    case hp48::GrobFault::NotBinary: why = {"Ni GROB ni PNG : pas une image"}; return false;
    case hp48::GrobFault::NotGrob:
      why = {std::string("Pas un GROB : ") +
             (g.Report.ObjectType == hp48::Type::Unknown ? "type inconnu" : hp48::TypeName(g.Report.ObjectType))};
      return false;
    case hp48::GrobFault::Damaged: why = {"GROB endommagé", hp48::DamageText(g.Report)}; return false;
    case hp48::GrobFault::BadLength:
      why = {"GROB endommagé", "Longueur impossible pour " + SizeText(g.Layout.Width, g.Layout.Height)};
      return false;
  }
  // Moves the caller's buffer instead of copying it, so bytes must not be used after a successful
  // return. ReadGrob has to run before this.
  p.File = std::move(bytes);
  p.Layout = g.Layout;
  return true;
}

}  // namespace

bool LoadPicture(const std::string& folder, const std::string& name, Picture& p, std::vector<std::string>& why) {
  // Clears everything a previous picture left in p. After a failed load only Folder and Name are
  // set, and why holds the reason; on success why is left as it was.
  p = Picture{};
  p.Folder = folder;
  p.Name = name;
  std::vector<uint8_t> bytes;
  switch (ReadWhole(JoinPath(folder, name), bytes)) {
    case ReadOutcome::Ok: break;
    case ReadOutcome::Unreadable: why = {"Fichier introuvable ou illisible"}; return false;
    case ReadOutcome::TooLarge: why = {"Fichier trop grand pour une image"}; return false;
  }
  // The bytes decide, not the extension: a PNG named A.GRO is still decoded as a PNG.
  if (image::LooksLikePng(bytes.data(), bytes.size())) return FromPng(bytes, name, p, why);
  return FromGrob(bytes, p, why);
}

std::string SiblingName(const std::string& name, const std::string& extension) {
  // Only the last extension is replaced: A.B.GRO with .PNG gives A.B.PNG, and a name without a dot
  // just gets the extension added.
  size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

std::string PathIn(const Picture& p, const std::string& name) { return JoinPath(p.Folder, name); }

bool NameTaken(const Picture& p, const std::string& name) {
  // A folder of that name counts as taken too, as does any other kind of entry.
  return dos::KindOf(PathIn(p, name)) != dos::EntryKind::None;
}

namespace {

int ReplaceWith(const std::string& path, const void* data, size_t size) {
  dos::Replacement r;
  if (int e = dos::BeginReplace(r, path); e != dos::Ok) return e;
  uint32_t done = 0;
  if (int e = dos::Write(r.F, data, static_cast<uint32_t>(size), done); e != dos::Ok) {
    // A replacement that has begun must end in a commit or be abandoned; when BeginReplace itself
    // fails there is nothing to abandon.
    dos::AbandonReplace(r);
    return e;
  }
  return dos::CommitReplace(r);
}

}  // namespace

// Writes up to the end of the object rather than all of p.File, so bytes that followed the object
// in the file loaded are not saved.
int SavePicture(const Picture& p) { return ReplaceWith(PathIn(p, p.Name), p.File.data(), p.ObjectEnd()); }

int WritePicturePng(const Picture& p, const std::string& name) {
  image::Bitmap b = image::BlankBitmap(p.Layout.Width, p.Layout.Height);
  for (uint32_t y = 0; y < p.Layout.Height; ++y)
    for (uint32_t x = 0; x < p.Layout.Width; ++x)
      if (p.At(x, y)) b.Set(x, y);
  std::string png = image::EncodePng(b);
  // An empty result means the encoding failed; returning before ReplaceWith leaves an existing
  // file of that name untouched.
  if (png.empty()) return dos::WriteFault;
  return ReplaceWith(PathIn(p, name), png.data(), png.size());
}

std::string WriteErrorText(int dosError) {
  switch (dosError) {
    case dos::DiskFull: return "disque plein";
    case dos::AccessDenied: return "accès refusé";
    case dos::PathNotFound: return "dossier introuvable";
    case dos::InvalidName: return "nom invalide";
    // A code without wording of its own is shown by its number.
    default: return "erreur DOS " + std::to_string(dosError);
  }
}

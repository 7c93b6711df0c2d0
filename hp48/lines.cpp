// The report in words, for the details window and the send check.
#include <cstdio>

#include "hp48/object.h"

namespace hp48 {
namespace {

// Characters a line may hold. AddWrapped alone applies it: a line pushed directly has to be short
// enough by its wording.
constexpr size_t kWidth = 49;

// digits is a minimum, filled with zeros: 5646 in 4 digits gives "#160Eh".
std::string Hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%0*Xh", digits, v);
  return buf;
}

// The size as BYTES shows it: whole bytes, or a half.
std::string SizeText(uint64_t nibbles) {
  std::string s = std::to_string(nibbles / 2);
  // An odd count ends in half a byte: 5 nibbles are "2.5".
  if (nibbles & 1) s += ".5";
  return s;
}

// BYTES gives the checksum as a binary integer: "# 5646d" in decimal mode.
std::string ChecksumText(uint16_t crc) { return Hex(crc, 4) + "  (# " + std::to_string(crc) + "d)"; }

std::string Offset(uint64_t byte) { return "octet " + std::to_string(byte); }

const char* AngleName(char a) {
  switch (a) {
    case 'D': return "degrés";
    case 'R': return "radians";
    case 'G': return "grades";
    default: return "?";
  }
}

// A mode the header lacks is 0, which would otherwise put a NUL character in the line.
std::string Mode(char c) { return c ? std::string(1, c) : std::string("?"); }

// A long text over as many lines as it needs, the later ones indented
// under the value (characters counted, not bytes).
void AddWrapped(std::vector<std::string>& out, const std::string& label, const std::string& value) {
  // label is measured in bytes, so it must be ASCII for the later lines to align under the value.
  std::string line = label;
  size_t chars = label.size();
  for (size_t i = 0; i < value.size();) {
    size_t len = 1;
    auto c = static_cast<unsigned char>(value[i]);
    // The lead byte of a UTF-8 sequence gives its length, so a character is never split between
    // two lines.
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    // Tested before a character is added, not after: a value that exactly fills the line leaves no
    // blank line behind it. After the 12 columns of "Titre     : " a line takes 37 characters, so
    // a title of 40 is cut into 37 and 3.
    if (chars >= kWidth) {
      out.push_back(line);
      line.assign(label.size(), ' ');
      chars = label.size();
    }
    // append stops at the end of value, so a sequence cut short there is not read past.
    line.append(value, i, len);
    ++chars;
    i += len;
  }
  out.push_back(line);
}

void ObjectLines(const ObjectReport& r, std::vector<std::string>& out) {
  // A prolog was read but is not in the table: its number is all there is to tell, and no size
  // follows.
  if (r.ObjectType == Type::Unknown && !r.Damaged()) {
    out.push_back("Type      : inconnu (prologue " + Hex(r.Prolog, 5) + ")");
    return;
  }
  if (r.Prolog != 0 || r.ObjectType != Type::Unknown)
    out.push_back(std::string("Type      : ") + TypeName(r.ObjectType));
  // The size can be known although there is damage: trailing bytes and a wrong library CRC are
  // found after the walk has succeeded.
  if (r.Sized) {
    out.push_back("Taille    : " + SizeText(r.Nibbles) + " octets");
    out.push_back("Checksum  : " + ChecksumText(r.Crc));
  } else if (!r.Damaged()) {
    out.push_back("Taille    : inconnue");
  }
  if (r.IsLibrary) {
    AddWrapped(out, "Titre     : ", r.LibraryTitle);
    out.push_back("Numéro    : " + std::to_string(r.LibraryNumber));
    out.push_back(
        "CRC       : " + Hex(r.LibraryStoredCrc, 4) +
        (r.LibraryStoredCrc == r.LibraryComputedCrc ? " correct" : " faux, calculé " + Hex(r.LibraryComputedCrc, 4)));
  }
}

}  // namespace

// FaultCount changes meaning with the fault: bytes missing for CutShort, in excess for
// TrailingBytes, the whole size for TooLarge. The two ->ASC faults give no offset.
std::string DamageText(const ObjectReport& r) {
  switch (r.Fault) {
    case Damage::None: return {};
    case Damage::CutShort:
      return "Objet tronqué : il manque " + std::to_string(r.FaultCount) + " octet(s) (" + Offset(r.FaultOffset) + ")";
    case Damage::TrailingBytes:
      return std::to_string(r.FaultCount) + " octet(s) en trop après l'objet (" + Offset(r.FaultOffset) + ")";
    case Damage::BadLength: return "Longueur impossible (" + Offset(r.FaultOffset) + ")";
    case Damage::UnknownInside: return "Objet de taille inconnue (" + Offset(r.FaultOffset) + ")";
    case Damage::TooDeep:
      return "Imbrication de plus de " + std::to_string(kMaxDepth) + " niveaux (" + Offset(r.FaultOffset) + ")";
    case Damage::StrayEnd: return "Marque de fin mal placée (" + Offset(r.FaultOffset) + ")";
    case Damage::LibraryCrc: return "CRC de la bibliothèque faux (" + Offset(r.FaultOffset) + ")";
    case Damage::AscChecksum: return "Checksum ->ASC faux : " + Hex(r.AscStoredCrc, 4) + " au lieu de " + Hex(r.Crc, 4);
    case Damage::AscDigits: return "Chiffre hexadécimal invalide";
    case Damage::TooLarge: return "Trop grand pour être vérifié : " + std::to_string(r.FaultCount) + " octets";
  }
  return {};
}

// The lines on the object come first, the verdict on the file last. A file that is not HP48
// returns at once, without a verdict.
std::vector<std::string> DetailLines(const ObjectReport& r) {
  std::vector<std::string> out;
  switch (r.Kind) {
    case FileKind::NotHp48: out.push_back("Fichier non HP48"); return out;
    case FileKind::Binary:
      out.push_back("En-tête   : " + r.Header + (r.Hp49 ? " (HP49)" : ""));
      ObjectLines(r, out);
      break;
    case FileKind::Text:
      out.push_back("Type      : texte source (%%HP)");
      out.push_back("Modes     : T(" + Mode(r.Translate) + ") A(" + Mode(r.Angle) + ") F(" + Mode(r.Fraction) + ")");
      out.push_back(std::string("            traduction ") + Mode(r.Translate) + ", angles en " + AngleName(r.Angle) +
                    ", virgule " + Mode(r.Fraction));
      if (r.HasAsc) {
        out.push_back("Chaîne ->ASC décodée :");
        ObjectLines(r, out);
        // Another fault, such as bytes after the object, does not keep the checksum from being
        // shown as correct; a mismatch is told by DamageText below.
        if (r.Sized && r.Fault != Damage::AscChecksum)
          out.push_back("Contrôle  : " + Hex(r.AscStoredCrc, 4) + " correct");
      }
      break;
  }
  // Has to come before the test of Damaged(), which is true for TooLarge as well and would call
  // the file damaged.
  if (r.Fault == Damage::TooLarge) {
    // Nothing past the part examined is known: no damage is claimed.
    out.push_back("Fichier non vérifié");
    AddWrapped(out, "", DamageText(r));
  } else if (r.Damaged()) {
    out.push_back("Fichier endommagé");
    AddWrapped(out, "", DamageText(r));
  } else if (r.PaddingBytes > 0) {
    out.push_back("Suivi de " + std::to_string(r.PaddingBytes) + " octet(s) de remplissage");
  }
  return out;
}

}  // namespace hp48

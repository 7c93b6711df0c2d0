/*
 * Holds the table that ties each prolog address to an object type and a way of sizing it, and
 * gives each type its French display name. The table is written by hand; a byte index over the
 * prolog address range is built from it once, during static initialization. FindProlog reads that
 * index to reach a row, and the walker then picks its sizing step from the row's Layout.
 */
#include "hp48/prologs.h"

#include <iterator>

namespace hp48 {

// Sizes in nibbles, prolog included: a system binary holds 5 nibbles, a
// real 16 (12-digit mantissa, sign, 3-digit exponent), a long real 21, a
// complex two reals, a character 2, an XLIB name a library and a command
// number of 3 nibbles each.
const PrologInfo kPrologs[] = {
    {0x02911, Type::SystemBinary, Layout::Fixed, 10}, {0x02933, Type::Real, Layout::Fixed, 21},
    {0x02955, Type::LongReal, Layout::Fixed, 26},     {0x02977, Type::Complex, Layout::Fixed, 37},
    {0x0299D, Type::LongComplex, Layout::Fixed, 47},  {0x029BF, Type::Character, Layout::Fixed, 7},
    {0x029E8, Type::Array, Layout::Length, 0},        {0x02A0A, Type::LinkedArray, Layout::Length, 0},
    {0x02A2C, Type::String, Layout::Length, 0},       {0x02A4E, Type::BinaryInteger, Layout::Length, 0},
    {0x02A74, Type::List, Layout::Composite, 0},      {0x02A96, Type::Directory, Layout::Directory, 0},
    {0x02AB8, Type::Algebraic, Layout::Composite, 0}, {0x02ADA, Type::Unit, Layout::Composite, 0},
    {0x02AFC, Type::Tagged, Layout::Tagged, 0},       {0x02B1E, Type::Grob, Layout::Length, 0},
    {0x02B40, Type::Library, Layout::Length, 0},      {0x02B62, Type::Backup, Layout::Length, 0},
    {0x02B88, Type::LibraryData, Layout::Length, 0},  {0x02BAA, Type::External, Layout::Unsized, 0},
    {0x02BCC, Type::External, Layout::Unsized, 0},    {0x02BEE, Type::External, Layout::Unsized, 0},
    {0x02C10, Type::External, Layout::Unsized, 0},    {0x02D9D, Type::Program, Layout::Composite, 0},
    {0x02DCC, Type::Code, Layout::Length, 0},         {0x02E48, Type::GlobalName, Layout::Name, 0},
    {0x02E6D, Type::LocalName, Layout::Name, 0},      {0x02E92, Type::RomPointer, Layout::Fixed, 11},
};

namespace {
struct Index {
  // One byte per address from kFirstProlog to kLastProlog, both included: 0x582, or 1410 slots.
  // They start at 0, which FindProlog takes as "not a prolog".
  uint8_t Of[kLastProlog - kFirstProlog + 1] = {};
  Index() {
    // Stores the row number plus one, so that row 0 differs from an empty slot: 0x02933 is row 1,
    // so slot 0x22 gets 2 and FindProlog returns &kPrologs[1]. A new row must lie within
    // kFirstProlog to kLastProlog, or this writes outside the array, and the byte limits the table
    // to 255 rows.
    for (size_t i = 0; i < std::size(kPrologs); ++i)
      Of[kPrologs[i].Prolog - kFirstProlog] = static_cast<uint8_t>(i + 1);
  }
};
const Index kIndex;
}  // namespace

// External linkage comes from the extern declaration in the header; a const defined without it
// would stay private to this file.
const uint8_t* const kPrologIndexTable = kIndex.Of;

// Returns string literals, so the caller never frees them.
const char* TypeName(Type t) {
  switch (t) {
    case Type::SystemBinary: return "Entier système";
    case Type::Real: return "Réel";
    case Type::LongReal: return "Réel étendu";
    case Type::Complex: return "Complexe";
    case Type::LongComplex: return "Complexe étendu";
    case Type::Character: return "Caractère";
    case Type::Array: return "Tableau";
    case Type::LinkedArray: return "Tableau lié";
    case Type::String: return "Chaîne";
    case Type::BinaryInteger: return "Entier binaire";
    case Type::List: return "Liste";
    case Type::Directory: return "Répertoire";
    case Type::Algebraic: return "Algébrique";
    case Type::Unit: return "Unité";
    case Type::Tagged: return "Objet étiqueté";
    case Type::Grob: return "Grob";
    case Type::Library: return "Bibliothèque";
    case Type::Backup: return "Sauvegarde";
    case Type::LibraryData: return "Données de bibliothèque";
    case Type::Program: return "Programme";
    case Type::Code: return "Code";
    case Type::GlobalName: return "Nom global";
    case Type::LocalName: return "Nom local";
    case Type::RomPointer: return "Nom XLIB";
    case Type::External: return "Objet externe";
    // Listed instead of a default, so compilers that check enum switches can report a type added
    // without a name. Values outside the enum also reach the return below.
    case Type::Unknown: break;
  }
  return "Type inconnu";
}

}  // namespace hp48

/*
 * Reads a GROB out of a binary transfer file and builds such a file from rows of pixels. ReadGrob
 * leaves the header, the walk and the damage to Examine, then accepts the object when its length
 * agrees with its height and width. MakeGrobFile writes the same fields in the same order, then
 * the rows.
 */
#include "hp48/grob.h"

#include <cstring>

#include "hp48/nibbles.h"

namespace hp48 {
namespace {

constexpr size_t kHeaderSize = 8;
constexpr uint64_t kFieldNibbles = 20;  // prolog, length, height, width

void PutField(std::string& nibbles, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) nibbles.push_back(static_cast<char>((value >> (4 * i)) & 0xF));
}

}  // namespace

GrobRead ReadGrob(const uint8_t* data, size_t size) {
  GrobRead g;
  g.Report = Examine(data, size);
  const ObjectReport& r = g.Report;
  if (r.Kind != FileKind::Binary) return g;
  if (r.ObjectType != Type::Grob) {
    // Damage with the prolog still 0: the input ended before five nibbles could be read, so no
    // type can be named.
    g.Fault = r.Damaged() && r.Prolog == 0 ? GrobFault::Damaged : GrobFault::NotGrob;
    return g;
  }
  if (r.Damaged() || !r.Sized) {
    g.Fault = GrobFault::Damaged;
    return g;
  }
  if (r.Nibbles < kFieldNibbles) {
    g.Fault = GrobFault::BadLength;
    return g;
  }
  Nibbles n{data + kHeaderSize, (size - kHeaderSize) * 2};
  g.Layout.Height = n.Field(10, 5);
  g.Layout.Width = n.Field(15, 5);
  g.Layout.RowBytes = GrobRowBytes(g.Layout.Width);
  const uint64_t rows = static_cast<uint64_t>(g.Layout.Height) * g.Layout.RowBytes * 2;
  // 131 by 64 pixels take 17 bytes a row: 20 + 64 * 17 * 2 = 2196 nibbles.
  g.Fault = kFieldNibbles + rows == r.Nibbles ? GrobFault::None : GrobFault::BadLength;
  return g;
}

std::string MakeGrobFile(uint32_t width, uint32_t height, const uint8_t* rows) {
  const uint32_t rowBytes = GrobRowBytes(width);
  const uint64_t dataBytes = static_cast<uint64_t>(height) * rowBytes;
  std::string fields;
  PutField(fields, kGrobProlog, 5);
  PutField(fields, static_cast<uint32_t>(15 + 2 * dataBytes), 5);
  PutField(fields, height, 5);
  PutField(fields, width, 5);
  std::string file(kBinaryHeader);
  for (size_t i = 0; i < fields.size(); i += 2) file.push_back(static_cast<char>(fields[i] | fields[i + 1] << 4));
  const size_t at = file.size();
  file.resize(at + dataBytes);
  // For an empty GROB rows may be null, which memcpy does not allow even for 0 bytes.
  if (dataBytes != 0) std::memcpy(file.data() + at, rows, dataBytes);
  // The bits right of the width are not pixels: the calculator's own
  // pictures have them clear.
  const uint32_t spare = rowBytes * 8 - width;
  if (spare != 0) {
    // Width 131: 17 bytes hold 136 bits, 5 are spare, and FFh >> 5 = 07h keeps pixels 128 to 130.
    const auto keep = static_cast<uint8_t>(0xFF >> spare);
    for (uint64_t y = 0; y < height; ++y) file[at + y * rowBytes + rowBytes - 1] &= static_cast<char>(keep);
  }
  return file;
}

}  // namespace hp48

#include "catalogue/listing_lines.h"

#include "base/cp437.h"
#include "screen/text.h"

namespace {

const std::string kLineEnd = "\r\n";

// The last five digits of a size: 123456 bytes are listed as 23456.
std::string FiveDigits(int32_t size) {
  int64_t v = size < 0 ? -static_cast<int64_t>(size) : size;
  std::string out(5, '0');
  for (size_t i = 5; i > 0; --i, v /= 10) out[i - 1] = static_cast<char>('0' + v % 10);
  return out;
}

std::string DateText(uint32_t packed) {
  uint32_t date = packed >> 16;
  auto day = static_cast<int16_t>(date & 31);
  auto month = static_cast<int16_t>(date >> 5 & 15);
  auto year = static_cast<int16_t>((date >> 9 & 127) + 1980 - 1900);
  return ZeroPad(day, 2) + "/" + ZeroPad(month, 2) + "/" + ZeroPad(year, 2);
}

// The 77 characters of the record line; the long form names the author and
// shows rating and Id.
std::string RecordLine(const ListingFields& f, bool longForm) {
  const char saved = PadChar;
  PadChar = ' ';
  std::string line = f.Name + RepeatChar('.', 16 - static_cast<int>(f.Name.size()));
  line += PadRight(f.Catalogue, 16);
  line += longForm ? " (c) " : "     ";
  line += PadRight(f.Author, 8) + " ";
  line += longForm ? " [" + PadRight(f.Rating, 2) + "] " + PadRight(f.Id, 3) + " " : std::string(10, ' ');
  line += PadRight(f.State, 4) + " " + FiveDigits(f.Size) + " " + DateText(f.Date) + "  ";
  PadChar = saved;
  return line + kLineEnd;
}

// Characters from..from+47 (1-based) of the comment, as far as it goes.
std::string Slice(const std::string& comment, size_t from) {
  return from <= comment.size() ? comment.substr(from - 1, 48) : std::string();
}

bool SliceStartsText(const std::string& comment, size_t from) {
  return from <= comment.size() && comment[from - 1] != ' ';
}

}  // namespace

ListingFields ListingFieldsOf(const BibleRecord& record) {
  const char saved = PadChar;
  PadChar = 0;
  ListingFields f;
  f.Name = TrimRight(FieldText(record.Name));
  f.Catalogue = TrimRight(FieldText(record.Catalogue));
  f.Author = TrimRight(FieldText(record.Author));
  f.Rating = TrimRight(FieldText(record.Rating));
  f.Id = TrimRight(FieldText(record.Id));
  f.State = TrimRight(FieldText(record.State));
  f.Comment = ReplaceChar(FieldText(record.Comment), '\0', ' ');
  f.Size = record.Size;
  f.Date = record.Date;
  PadChar = saved;
  return f;
}

std::string ListingText(const ListingFields& f, uint32_t k) {
  // A comment that begins with a blank counts as no comment at all.
  if (!SliceStartsText(f.Comment, 1)) return RecordLine(f, false);
  std::string text = base::Cp("──") + ZeroPad(static_cast<int16_t>(k % 10000), 4) + std::string(74, '\xC4') + kLineEnd;
  text += RecordLine(f, true);
  const std::string indent(16, ' ');
  text += indent + Slice(f.Comment, 1) + kLineEnd;
  for (size_t from : {49u, 97u, 145u})
    if (SliceStartsText(f.Comment, from)) text += indent + Slice(f.Comment, from) + kLineEnd;
  return text;
}

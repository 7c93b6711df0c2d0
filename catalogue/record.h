// The catalogue file RU_Zedov: fixed 244-byte records, no header, kept
// byte-exact so that files written by earlier versions read the same.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dos/dos.h"

#pragma pack(push, 1)
struct BibleRecord {
  uint8_t Name[13];      // length byte + 12 characters
  uint8_t Catalogue[9];  // length byte + 8
  uint8_t Author[9];     // length byte + 8
  uint8_t Rating[3];     // length byte + 2
  uint8_t Id[4];         // length byte + 3: "LIB" or "NEW"
  uint8_t State[5];      // length byte + 4: "ASC"/"BIN" and a character 0
  int32_t Size;          // little-endian
  uint32_t Date;         // DOS packed date << 16 | time
  uint8_t Comment[193];  // length byte + 192
};
#pragma pack(pop)
static_assert(sizeof(BibleRecord) == 244, "a catalogue record is 244 bytes");

constexpr uint32_t kBibleRecordSize = 244;
// The open catalogue reads 256 records (about 61 KB) at a time: a pass over
// the file, or moves to the next or previous record, cost a system call per
// 256 records.
constexpr uint32_t kBibleReadBuffer = 256 * kBibleRecordSize;

// The one record in memory shared by every catalogue command.
extern BibleRecord CurrentRecord;
void ResetCurrentRecord();

// A text field as a string: its length byte clamped to the field's width, so
// a damaged record never reads past its field.
template <size_t N>
std::string FieldText(const uint8_t (&field)[N]) {
  size_t len = field[0] < N - 1 ? field[0] : N - 1;
  return std::string(reinterpret_cast<const char*>(field + 1), len);
}
// Stores text in a field: cut to the field's width, length byte set to the
// text's length (callers pad with PadRight first to store a full width).
template <size_t N>
void SetFieldText(uint8_t (&field)[N], const std::string& text) {
  size_t len = text.size() < N - 1 ? text.size() : N - 1;
  std::memset(field, 0, N);
  field[0] = static_cast<uint8_t>(len);
  std::memcpy(field + 1, text.data(), len);
}

// An open catalogue: RU_Zedov opened with 244-byte records, and its number
// of records (whole records only). Record numbers and counts are 32-bit
// everywhere: only the screen shows the last digits of a large one.
struct OpenBible {
  dos::File F;
  uint32_t Count = 0;
  bool ReadOnly = false;  // opened for reading only: nothing may be written
};
// Opens RU_Zedov in StartFolder for reading and writing, or, when it cannot
// be written, for reading only (ReadOnly set); false when it cannot be
// opened at all.
bool OpenCatalogue(OpenBible& bible);

// Reads record n (1-based) into CurrentRecord. A positioning failure is
// fatal; a failed read shows code 12 and returns normally.
void ReadBibleRecord(dos::File& file, uint32_t n);
// Writes CurrentRecord as record n; false when it was not written whole.
bool WriteBibleRecord(dos::File& file, uint32_t n);
// Appends CurrentRecord after the last record; false when not written whole.
bool AppendBibleRecord(dos::File& file, uint32_t count);

// A pass over records from..to (1-based) in file order, the way a report or
// a search reads the catalogue:
//   for (RecordPass pass(bible, 1, bible.Count); const BibleRecord* r = pass.Next();) ...
// Records come in blocks read in one call each; from a failed read on, they
// are read one by one with ReadBibleRecord, so that each failure shows code
// 12 as it happens and the record handed out is then what CurrentRecord
// holds. When the pass ends, CurrentRecord holds the last record handed out.
class RecordPass {
 public:
  RecordPass(OpenBible& bible, uint32_t from, uint32_t to);
  ~RecordPass();
  RecordPass(const RecordPass&) = delete;
  RecordPass& operator=(const RecordPass&) = delete;
  // The next record, nullptr after the last; Number() is its number.
  const BibleRecord* Next() {
    if (at_ >= filled_) return Refill();
    ++number_;
    return last_ = &block_[at_++];
  }
  uint32_t Number() const { return static_cast<uint32_t>(number_); }
  // The next records in one piece: the rest of the block read (at least one
  // record), or after a failed read the next record alone; empty after the
  // last. Number() is then the number of the last of them.
  std::span<const BibleRecord> NextRun();

 private:
  const BibleRecord* Refill();
  OpenBible& bible_;
  uint64_t number_, to_;
  std::vector<BibleRecord> block_;
  uint32_t at_ = 0, filled_ = 0;
  bool whole_ = true;  // no read has failed yet
  const BibleRecord* last_ = nullptr;
};

// How a rebuild ended, for the caller's message:
// - Done: bible is the new catalogue, Count its records.
// - CreateFailed: the new catalogue could not be begun (RU_Zedov protected,
//   its folder not writable); code 0 has been shown; bible is still the old
//   catalogue, open.
// - DiskFull: a record (or the flush) was not written whole; nothing has been
//   shown (the caller tells it its own way); the new file is removed and
//   bible is still the old catalogue, open.
// - RenameFailed: code 12 has been shown; bible is the old catalogue, opened
//   again.
// - ReopenFailed: RU_Zedov could not be opened again; bible is closed.
enum class RebuildResult { Done, CreateFailed, DiskFull, RenameFailed, ReopenFailed };
// Writes a new catalogue of the records n (1..Count) for which keep(n) is
// true, in their order, and puts it in place of RU_Zedov in one step
// (dos::BeginReplace): RU_Zedov is at every moment the old catalogue or the
// new one. keep is called once per record, in order (a deletion may draw
// progress from it); kept records pass through CurrentRecord. Reopens bible
// on the result.
RebuildResult RebuildCatalogue(OpenBible& bible, const std::function<bool(uint32_t)>& keep);
// The same atomic replacement with records given in memory (the sort).
RebuildResult ReplaceCatalogue(OpenBible& bible, const std::vector<BibleRecord>& records);

// Tests: every read of record n through ReadBibleRecord fails as a damaged
// disk would; 0 turns it off.
void SetBibleReadFault(uint32_t n);

// The catalogue's DOS path: StartFolder + "\RU_Zedov".
std::string BiblePath();

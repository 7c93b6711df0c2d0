#include "catalogue/record.h"

#include <algorithm>
#include <memory>

#include "base/exit.h"
#include "screen/error_panel.h"
#include "screen/settings.h"

BibleRecord CurrentRecord{};

void ResetCurrentRecord() { CurrentRecord = BibleRecord{}; }

std::string BiblePath() { return AppSettings.StartFolder + "\\RU_Zedov"; }

namespace {

constexpr uint32_t kPassBlock = 256;  // records read at once by a pass, about 61 KB

uint32_t FailingRead = 0;  // see SetBibleReadFault

uint32_t RecordCountOf(dos::File& file) {
  uint32_t records = 0;
  if (int err = dos::FileSize(file, records); err != dos::Ok) base::Fatal(err, "size of RU_Zedov");
  return records;
}

void SeekRecord(dos::File& file, uint32_t n) {
  uint32_t index = n == 0 ? 0 : n - 1u;
  if (int err = dos::Seek(file, index); err != dos::Ok) base::Fatal(err, "positioning in RU_Zedov");
}

// One record at the file's position; false when it was not written whole. A
// failure other than a full disk is one the program does not handle.
bool WriteOne(dos::File& file, const BibleRecord& record) {
  uint32_t done = 0;
  int err = dos::Write(file, &record, 1, done);
  if (err != dos::Ok && err != dos::DiskFull) base::Fatal(err, "writing a catalogue record");
  return err == dos::Ok && done == 1;
}

// The common end of both replacements: the records handed out by next go
// into a new file beside RU_Zedov (beside its target when it is a link),
// which is put on the disk and only then renamed over it. rename(2)
// replaces the target in one step, so a stop at any moment leaves the old
// catalogue or the new one, never a part of either; the link, the file's
// permissions and any file of the user's stay as they were.
template <typename Next>
RebuildResult WriteAndReplace(OpenBible& bible, Next next) {
  dos::Replacement out;
  if (dos::BeginReplace(out, BiblePath(), kBibleRecordSize) != dos::Ok) {
    ShowError(ErrorCode::WriteProtected);
    return RebuildResult::CreateFailed;
  }
  const BibleRecord* record = nullptr;
  bool whole = true;
  while (whole && (record = next()) != nullptr) whole = WriteOne(out.F, *record);
  if (!whole) {
    // A full disk: the old catalogue stays, and nothing half-written is left.
    dos::AbandonReplace(out);
    return RebuildResult::DiskFull;
  }
  const int err = dos::CommitReplace(out);
  if (err == dos::DiskFull || err == dos::WriteFault) return RebuildResult::DiskFull;
  if (err != dos::Ok) ShowError(ErrorCode::NoAccess);
  dos::Close(bible.F);
  if (!OpenCatalogue(bible)) return RebuildResult::ReopenFailed;
  return err == dos::Ok ? RebuildResult::Done : RebuildResult::RenameFailed;
}

}  // namespace

void SetBibleReadFault(uint32_t n) { FailingRead = n; }

bool OpenCatalogue(OpenBible& bible) {
  bible.Count = 0;
  bible.ReadOnly = false;
  if (dos::Open(bible.F, BiblePath(), dos::Mode::ReadWrite, kBibleRecordSize) != dos::Ok) {
    if (dos::Open(bible.F, BiblePath(), dos::Mode::Read, kBibleRecordSize) != dos::Ok) return false;
    bible.ReadOnly = true;
  }
  dos::SetReadBuffer(bible.F, kBibleReadBuffer);
  bible.Count = RecordCountOf(bible.F);
  return true;
}

void ReadBibleRecord(dos::File& file, uint32_t n) {
  SeekRecord(file, n);
  uint32_t done = 0;
  int err = dos::Read(file, &CurrentRecord, 1, done);
  if (FailingRead != 0 && n == FailingRead) err = dos::ReadFault;
  if (err != dos::Ok || done != 1) ShowError(ErrorCode::NoAccess);
}

bool WriteBibleRecord(dos::File& file, uint32_t n) {
  SeekRecord(file, n);
  const BibleRecord copy = CurrentRecord;
  return WriteOne(file, copy);
}

bool AppendBibleRecord(dos::File& file, uint32_t count) {
  if (int err = dos::Seek(file, count); err != dos::Ok) base::Fatal(err, "positioning in RU_Zedov");
  const BibleRecord copy = CurrentRecord;
  return WriteOne(file, copy);
}

RecordPass::RecordPass(OpenBible& bible, uint32_t from, uint32_t to)
    : bible_(bible), number_(from == 0 ? 0 : from - 1u), to_(to), block_(kPassBlock) {}

RecordPass::~RecordPass() {
  if (last_ != nullptr && last_ != &CurrentRecord) CurrentRecord = *last_;
}

const BibleRecord* RecordPass::Refill() {
  const uint64_t j = number_ + 1;
  if (j > to_) return nullptr;
  if (!whole_) {
    ReadBibleRecord(bible_.F, static_cast<uint32_t>(j));
    number_ = j;
    return last_ = &CurrentRecord;
  }
  const auto want = static_cast<uint32_t>(std::min<uint64_t>(kPassBlock, to_ - j + 1));
  uint32_t done = 0;
  SeekRecord(bible_.F, static_cast<uint32_t>(j));
  if (dos::Read(bible_.F, block_.data(), want, done) != dos::Ok) done = 0;
  // The record a test marks as unreadable, and those after it, go the slow way.
  if (FailingRead >= j && FailingRead < j + done) done = static_cast<uint32_t>(FailingRead - j);
  whole_ = done == want;
  last_ = nullptr;
  at_ = 0;
  filled_ = done;
  return done > 0 ? Next() : Refill();
}

std::span<const BibleRecord> RecordPass::NextRun() {
  const BibleRecord* first = Next();
  if (first == nullptr) return {};
  if (first == &CurrentRecord) return {first, 1};
  const uint32_t rest = filled_ - at_;
  number_ += rest;
  at_ = filled_;
  last_ = &block_[filled_ - 1];
  return {first, size_t{rest} + 1};
}

RebuildResult RebuildCatalogue(OpenBible& bible, const std::function<bool(uint32_t)>& keep) {
  const uint32_t count = bible.Count;
  uint64_t n = 0;
  return WriteAndReplace(bible, [&]() -> const BibleRecord* {
    while (++n <= count) {
      if (!keep(static_cast<uint32_t>(n))) continue;
      ReadBibleRecord(bible.F, static_cast<uint32_t>(n));
      return &CurrentRecord;
    }
    return nullptr;
  });
}

RebuildResult ReplaceCatalogue(OpenBible& bible, const std::vector<BibleRecord>& records) {
  size_t i = 0;
  return WriteAndReplace(bible, [&]() -> const BibleRecord* { return i < records.size() ? &records[i++] : nullptr; });
}

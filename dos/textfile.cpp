// Text files: read by lines in chunks, so that a line of any length costs
// no more memory than the part kept; written through a buffer with CR LF.
#include "dos/internal.h"

namespace dos {
namespace {

constexpr size_t kChunk = 16384;

int Flush(TextFile& t) {
  if (!t.Writing || t.Buffer.empty()) return Ok;
  uint32_t done = 0;
  int e = Write(t.F, t.Buffer.data(), static_cast<uint32_t>(t.Buffer.size()), done);
  t.Buffer.clear();
  return e;
}

// Makes unread bytes available; false at the end of the file or on an error.
bool Fill(TextFile& t, int& error) {
  if (t.Pos < t.Buffer.size()) return true;
  if (t.Eof) return false;
  t.Buffer.resize(kChunk);
  uint32_t done = 0;
  error = Read(t.F, t.Buffer.data(), kChunk, done);
  t.Buffer.resize(error == Ok ? done : 0);
  t.Pos = 0;
  if (done == 0) t.Eof = true;
  return done > 0;
}

}  // namespace

int OpenText(TextFile& t, std::string_view dosPath) {
  t.Buffer.clear();
  t.Pos = 0;
  t.Eof = false;
  t.Writing = false;
  return Open(t.F, dosPath, Mode::Read, 1);
}

int CreateText(TextFile& t, std::string_view dosPath) {
  t.Buffer.clear();
  t.Pos = 0;
  t.Eof = false;
  t.Writing = true;
  return Create(t.F, dosPath, 1);
}

// The line ends at LF; a CR just before it belongs to the ending. Only the
// first maxLen characters are kept, the rest of the line is passed over.
bool ReadLine(TextFile& t, std::string& line, size_t maxLen, int& error) {
  line.clear();
  error = Ok;
  if (!t.F.IsOpen() || t.Writing) {
    error = InvalidHandle;
    return false;
  }
  uint64_t length = 0;  // characters of the line before LF
  char last = 0;
  bool any = false;
  while (Fill(t, error)) {
    any = true;
    size_t lf = t.Buffer.find('\n', t.Pos);
    size_t end = lf == std::string::npos ? t.Buffer.size() : lf;
    size_t n = end - t.Pos;
    if (n > 0) {
      if (line.size() < maxLen) line.append(t.Buffer, t.Pos, std::min(n, maxLen - line.size()));
      length += n;
      last = t.Buffer[end - 1];
    }
    t.Pos = end;
    if (lf != std::string::npos) {
      ++t.Pos;
      if (last == '\r' && length <= maxLen) line.pop_back();
      return true;
    }
  }
  if (error != Ok) {
    line.clear();
    return false;
  }
  return any;
}

int WriteText(TextFile& t, std::string_view text) {
  if (!t.F.IsOpen() || !t.Writing) return InvalidHandle;
  t.Buffer.append(text);
  return t.Buffer.size() >= kChunk ? Flush(t) : Ok;
}

int WriteLine(TextFile& t, std::string_view text) {
  if (int e = WriteText(t, text); e != Ok) return e;
  return WriteText(t, "\r\n");
}

int CloseText(TextFile& t) {
  int e = t.F.IsOpen() ? Flush(t) : Ok;
  Close(t.F);
  t.Buffer.clear();
  t.Pos = 0;
  t.Eof = false;
  t.Writing = false;
  return e;
}

}  // namespace dos

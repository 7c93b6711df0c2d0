#include "transfer/object_check.h"

#include <memory>

#include "base/cp437.h"
#include "console/console.h"
#include "dos/dos.h"
#include "screen/window.h"
#include "transfer/work_area.h"

namespace {

// An object is at most 2^20 nibbles; what lies beyond is only counted.
constexpr uint32_t kReadLimit = 1u << 20;

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string f = folder;
  if (f.size() == 2 && f[1] == ':') f += "\\";  // "C:" is the root of C
  if (f.back() != '\\') f += "\\";
  return f + dos::NormalizeDosName(name);
}

bool AskAbout(const std::string& name, const hp48::ObjectReport& r) {
  console::SetAttr(0x4E);
  console::WriteLn();
  console::WriteLn(base::Cp(r.Fault == hp48::Damage::TooLarge ? " Fichier non vérifié : " : " Fichier endommagé : ") +
                   name);
  console::SetAttr(0x2E);
  console::ClrEol();
  std::string reason = " ";  // appended, not " " + text: GCC 12 at -O2 sees a false overlap there
  reason += hp48::DamageText(r);
  console::WriteLn(base::Cp(reason));
  console::Write(base::Cp(" L'envoyer quand même (O/N) ? N"));
  console::GotoXY(console::WhereX() - 1, console::WhereY());
  bool yes = AnswerIsYes();
  console::WriteLn(yes ? "O" : "N");
  return yes;
}

}  // namespace

hp48::ObjectReport ExamineDosFile(const std::string& dosPath, bool& found) {
  found = false;
  dos::File f;
  if (dos::Open(f, dosPath, dos::Mode::Read) != dos::Ok) return hp48::Examine(nullptr, 0);
  uint64_t size = 0;
  if (dos::FileBytes(f, size) != dos::Ok) return hp48::Examine(nullptr, 0);
  // Left uninitialised: the read fills it whole or the file is not taken.
  const uint32_t length = size < kReadLimit ? static_cast<uint32_t>(size) : kReadLimit;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[length]);
  uint32_t done = 0;
  if (length > 0 && (dos::Read(f, bytes.get(), length, done) != dos::Ok || done != length))
    return hp48::Examine(nullptr, 0);
  found = true;
  hp48::ObjectReport r = hp48::Examine(bytes.get(), length);
  if (size == length || r.Kind == hp48::FileKind::NotHp48) return r;
  if (r.Fault == hp48::Damage::TrailingBytes && r.Kind == hp48::FileKind::Binary) {
    // The object ended inside the part read: all the rest is in excess.
    r.FaultCount += size - length;
  } else if (r.Kind == hp48::FileKind::Binary || r.HasAsc || r.Damaged()) {
    // What the walk found at the end of the part read says nothing of the
    // file: its size is all that is known.
    r.Fault = hp48::Damage::TooLarge;
    r.FaultOffset = length;
    r.FaultCount = size;
    r.Sized = false;
  }
  return r;
}

bool CheckBeforeSend(const std::string& dosPath, const std::string& shownName, bool& asked) {
  bool found = false;
  hp48::ObjectReport r = ExamineDosFile(dosPath, found);
  if (!found || r.Kind != hp48::FileKind::Binary || !r.Damaged()) return true;
  asked = true;
  return AskAbout(shownName, r);
}

void CheckMarkedFiles(bool (&send)[kMaxMarkedFiles]) {
  bool asked = false;
  for (int n = 0; n < kMaxMarkedFiles; ++n) {
    send[n] = true;
    if (n < MarkedCount)
      send[n] =
          CheckBeforeSend(InFolder(MarkedFiles[n].Folder, MarkedFiles[n].FileName), MarkedFiles[n].FileName, asked);
  }
  if (asked) console::ClrScr();
}

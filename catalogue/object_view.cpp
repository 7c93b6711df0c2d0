#include "catalogue/object_view.h"

#include <algorithm>

#include "base/cp437.h"
#include "catalogue/object_details.h"
#include "console/console.h"
#include "dos/dos.h"
#include "hp48/elements.h"
#include "hp48/object.h"
#include "screen/command_key.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace {

// As Alt I: an object is at most 2^20 nibbles.
constexpr uint32_t kReadLimit = 1u << 20;
constexpr size_t kHeader = 8;
constexpr int kWidth = 49;     // columns of text in the window
constexpr size_t kShift = 16;  // columns Left and Right shift the rows by
constexpr uint8_t kText = 0x1F, kName = 0x1E, kDamage = 0x4E, kHint = 0x17;

// The file's bytes up to the reader's limit, and its whole size.
bool ReadWhole(const std::string& dosPath, std::string& bytes, uint64_t& size) {
  dos::File f;
  uint32_t done = 0;
  if (dos::Open(f, dosPath, dos::Mode::Read) != dos::Ok || dos::FileBytes(f, size) != dos::Ok) return false;
  bytes.resize(static_cast<size_t>(std::min<uint64_t>(size, kReadLimit)));
  return bytes.empty() ||
         (dos::Read(f, bytes.data(), static_cast<uint32_t>(bytes.size()), done) == dos::Ok && done == bytes.size());
}

bool IsBinaryObject(const std::string& bytes) { return bytes.size() > kHeader && bytes.compare(0, 4, "HPHP") == 0; }

// The rows of one file, read as far as they are wanted; after the last
// row, the damage in Alt I's words (CP437).
class Tree {
 public:
  // size: the whole file's, when bytes are only its first part.
  explicit Tree(const std::string& bytes, uint64_t size = 0)
      : bytes_(bytes),
        size_(size),
        n_{reinterpret_cast<const uint8_t*>(bytes_.data()) + kHeader, (bytes_.size() - kHeader) * 2},
        reader_(n_) {}

  // True when line i exists (reading rows up to it).
  bool Has(size_t i) {
    while (!complete_ && rows_.size() <= i) ReadOne();
    return i < Lines();
  }
  size_t ReadAll() {
    while (!complete_) ReadOne();
    return Lines();
  }
  bool Complete() const { return complete_; }
  size_t Lines() const { return rows_.size() + tail_.size(); }
  // Line i (Has(i) was true), cut once it has reached limit bytes.
  std::string Line(size_t i, size_t limit) const {
    return i < rows_.size() ? hp48::RowText(n_, rows_[i], limit) : tail_[i - rows_.size()];
  }
  bool IsDamageLine(size_t i) const { return i >= rows_.size(); }

 private:
  void ReadOne() {
    hp48::ElementRow row;
    if (reader_.Next(row)) {
      rows_.push_back(row);
      return;
    }
    complete_ = true;
    if (size_ > bytes_.size()) {
      // What the rows met at the end of the part read says nothing of the
      // file: as Alt I, no damage is claimed.
      hp48::ObjectReport r;
      r.Fault = hp48::Damage::TooLarge;
      r.FaultCount = size_;
      tail_.push_back(base::Cp("Fichier non vérifié"));
      tail_.push_back(base::Cp(hp48::DamageText(r)));
      return;
    }
    hp48::ObjectReport r = reader_.Fault();
    // A sound tree may still be a damaged file: bytes after the object, a
    // library's own CRC. Alt I's report says so.
    if (!r.Damaged()) r = hp48::Examine(bytes_);
    if (r.Damaged()) {
      tail_.push_back(base::Cp("Fichier endommagé"));
      tail_.push_back(base::Cp(hp48::DamageText(r)));
    }
  }

  const std::string& bytes_;
  uint64_t size_;
  hp48::Nibbles n_;
  hp48::ElementReader reader_;
  std::vector<hp48::ElementRow> rows_;
  std::vector<std::string> tail_;
  bool complete_ = false;
};

std::string BaseName(const std::string& fileName) {
  size_t dot = fileName.find('.');
  return fileName.substr(0, dot);
}

std::string FolderOf(const std::string& dosPath) {
  size_t cut = dosPath.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : dosPath.substr(0, cut + 1);
}

class Viewer {
 public:
  Viewer(const std::string& dosPath, const std::string& shownName, const std::string& bytes, uint64_t size)
      : path_(dosPath), name_(shownName), bytes_(bytes), size_(size), tree_(bytes, size) {}

  bool Wrote() const { return wrote_; }

  void Run() {
    const uint8_t bottom = static_cast<uint8_t>(AppSettings.ScreenLines - 1);
    const bool cursorShown = console::CursorVisible();
    console::SetAttr(kText);
    OpenWindow(kDetailsSlot, 27, 10, 79, bottom, base::Cp(" Contenu de l'objet "), 5, 0x4E, 0x1E);
    HideCursor();
    console::ClrScr();
    last_ = bottom - 10 - 1;  // the hint's row; rows 2 to last_ - 1 show the tree
    page_ = std::max(1, last_ - 2);
    Hint(base::Cp(kKeysHint), kHint);
    for (;;) {
      Draw();
      uint8_t key = ReadCommandKey();
      if (message_) {
        // A message stays until the next key; then the keys' hint is back.
        Hint(base::Cp(kKeysHint), kHint);
        message_ = false;
      }
      if (key == command::Quit) break;
      Move(key);
      if (key == 'e' || key == 'E') Export();
    }
    CloseWindow(kDetailsSlot);
    if (cursorShown) ShowCursor();
  }

 private:
  static constexpr const char* kKeysHint = "↑↓←→ PgUp PgDn Home End  E exporte  Esc ferme";

  void Move(uint8_t key) {
    switch (key) {
      case command::Up:
        if (top_ > 0) --top_;
        break;
      case command::Down:
        if (tree_.Has(top_ + page_)) ++top_;
        break;
      case command::PgUp: top_ = top_ > static_cast<size_t>(page_) ? top_ - page_ : 0; break;
      case command::PgDn:
        for (int i = 0; i < page_ && tree_.Has(top_ + page_); ++i) ++top_;
        break;
      case command::Home:
        top_ = 0;
        left_ = 0;
        break;
      // A long row (a string, a row of values) is seen by shifting the rows.
      case command::Right: left_ += kShift; break;
      case command::Left: left_ = left_ > kShift ? left_ - kShift : 0; break;
      case command::End: {
        size_t lines = tree_.ReadAll();
        top_ = lines > static_cast<size_t>(page_) ? lines - page_ : 0;
        break;
      }
      default: break;
    }
  }

  void Draw() {
    for (int r = 0; r < page_; ++r) {
      const size_t i = top_ + r;
      std::string text;
      uint8_t attr = kText;
      if (tree_.Has(i)) {
        text = tree_.Line(i, left_ + kWidth);
        text = text.size() > left_ ? text.substr(left_) : std::string();
        if (tree_.IsDamageLine(i) && i + 1 < tree_.Lines()) attr = kDamage;
      }
      text.resize(kWidth, ' ');
      WriteAt(2, static_cast<uint8_t>(2 + r), text, attr);
    }
    // After the rows: reading them may have reached the end.
    std::string head = name_;
    std::string where = "ligne " + std::to_string(top_ + 1);
    if (left_ > 0) where = "col " + std::to_string(left_ + 1) + "  " + where;
    if (tree_.Complete()) where += "/" + std::to_string(tree_.Lines());
    head.resize(std::max<size_t>(head.size(), kWidth - where.size()), ' ');
    WriteAt(2, 1, (head + where).substr(0, kWidth), kName);
  }

  void Hint(const std::string& text, uint8_t attr) {
    std::string t = text.substr(0, kWidth);
    t.resize(kWidth, ' ');
    WriteAt(2, static_cast<uint8_t>(last_), t, attr);
  }

  // O or N on the hint row (N by default: Enter and Esc say N).
  bool Confirm(const std::string& question) {
    Hint(question, kDamage);
    for (;;) {
      uint8_t key = ReadCommandKey();
      if (key == 'o' || key == 'O') return true;
      if (key == 'n' || key == 'N' || key == 13 || key == 27) return false;
    }
  }

  void Export() {
    ObjectExport out = ExportOf(name_, bytes_, size_);
    const std::string target = FolderOf(path_) + out.FileName;
    if (UpperCase(out.FileName) == UpperCase(dos::NormalizeDosName(name_))) {
      // An object in a file of that very name is not written over by its own export.
      Message(out.FileName + " est le fichier lui-même, rien d'écrit", kDamage);
      return;
    }
    const dos::EntryKind kind = dos::KindOf(target);
    if (kind != dos::EntryKind::None && kind != dos::EntryKind::File) {
      Message(out.FileName + " : pas un fichier, rien d'écrit", kDamage);
      return;
    }
    if (kind == dos::EntryKind::File && !Confirm(base::Cp(out.FileName + " existe : le remplacer (O/N) ? N"))) {
      Message(out.FileName + " gardé tel quel", kHint);
      return;
    }
    dos::Replacement r;
    uint32_t done = 0;
    int err = dos::BeginReplace(r, target);
    if (err == dos::Ok && !out.Content.empty())
      err = dos::Write(r.F, out.Content.data(), static_cast<uint32_t>(out.Content.size()), done);
    if (err == dos::Ok) err = dos::CommitReplace(r);
    if (err != dos::Ok) dos::AbandonReplace(r);
    wrote_ = wrote_ || err == dos::Ok;
    Message(err == dos::Ok ? "Écrit : " + out.FileName : "Écriture impossible : " + out.FileName,
            err == dos::Ok ? kHint : kDamage);
  }

  void Message(const std::string& utf8, uint8_t attr) {
    Hint(base::Cp(utf8), attr);
    message_ = true;
  }

  std::string path_, name_;
  const std::string& bytes_;
  uint64_t size_;
  Tree tree_;
  bool wrote_ = false;
  size_t top_ = 0, left_ = 0;
  int last_ = 0, page_ = 1;
  bool message_ = false;
};

void AppendCrLf(std::string& out, const std::string& line) {
  out += line;
  out += "\r\n";
}

}  // namespace

ObjectExport ExportOf(const std::string& fileName, const std::string& bytes, uint64_t fileSize) {
  ObjectExport out;
  const std::string base = BaseName(fileName);
  if (!IsBinaryObject(bytes)) return {base + ".TXT", {}};
  const hp48::Nibbles n{reinterpret_cast<const uint8_t*>(bytes.data()) + kHeader, (bytes.size() - kHeader) * 2};
  if (hp48::StringUtf8(n, 0, out.Content)) {
    out.FileName = base + ".TXT";
    return out;
  }
  std::vector<std::string> csv = hp48::ArrayCsvLines(n, 0);
  if (!csv.empty()) {
    out.FileName = base + ".CSV";
    for (const std::string& line : csv) AppendCrLf(out.Content, line);
    return out;
  }
  out.FileName = base + ".TXT";
  Tree tree(bytes, fileSize);
  const size_t lines = tree.ReadAll();
  for (size_t i = 0; i < lines; ++i)
    AppendCrLf(out.Content, base::ToUtf8(tree.Line(i, static_cast<size_t>(-1)), false));
  return out;
}

bool ShowObjectView(const std::string& dosPath, const std::string& shownName) {
  std::string bytes;
  uint64_t size = 0;
  if (!ReadWhole(dosPath, bytes, size)) {
    ShowDetailsWindow(shownName, {"Fichier introuvable ou illisible"});
    return false;
  }
  if (!IsBinaryObject(bytes)) {
    hp48::ObjectReport r = hp48::Examine(bytes);
    ShowDetailsWindow(shownName, {r.Kind == hp48::FileKind::Text ? "Texte source (%%HP) : pas un objet binaire"
                                                                 : "Fichier non HP48"});
    return false;
  }
  Viewer viewer(dosPath, shownName, bytes, size);
  viewer.Run();
  return viewer.Wrote();
}

#include "catalogue/picture_window.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/cp437.h"
#include "catalogue/object_details.h"
#include "catalogue/picture_file.h"
#include "console/console.h"
#include "screen/command_key.h"
#include "screen/settings.h"
#include "screen/window.h"

namespace {

constexpr uint8_t kFrameAttr = 0x1E, kTitleAttr = 0x4E, kTextAttr = 0x1F, kHintAttr = 0x17, kAskAttr = 0x4E;
// Pixel colours: the calculator's dark pixels black on light grey, the
// window's blue around the picture; the cursor red, light over a dark
// pixel and dark over a light one, so that it shows on both.
constexpr uint8_t kDark = 0x0, kLight = 0x7, kOutside = 0x1, kCursorOnDark = 0xC, kCursorOnLight = 0x4;
constexpr uint8_t kUpperHalf = 0xDF, kLowerHalf = 0xDC, kFullBlock = 0xDB;
constexpr int kColumns = 78;  // inside the frame

const char* const kHint = "Flèches déplacer  Espace inverser  S enregistrer  P écrit le PNG  Echap sortir";

enum class Answer { Yes, No, Cancel };

// Ink: what the half blocks draw, so that the picture reads right even
// where the colours are lost (a monochrome terminal, a text capture).
bool Ink(uint8_t colour) { return colour == kDark || colour == kCursorOnDark || colour == kCursorOnLight; }

// One cell of two pixels, top over bottom: the inked half drawn in the
// foreground, the other half the background. The light cursor colour
// cannot be a background (its bit 3 would be blink), so it is always drawn.
console::Cell TwoPixels(uint8_t top, uint8_t bottom) {
  if (top == bottom)
    return Ink(top) ? console::Cell{kFullBlock, top} : console::Cell{' ', static_cast<uint8_t>(top << 4)};
  if ((Ink(bottom) && !Ink(top)) || bottom >= 8) return {kLowerHalf, static_cast<uint8_t>(top << 4 | bottom)};
  return {kUpperHalf, static_cast<uint8_t>(bottom << 4 | top)};
}

class PictureWindow {
 public:
  explicit PictureWindow(Picture& p)
      : p_(p),
        lines_(AppSettings.ScreenLines),
        rows_(lines_ - 4),
        empty_(p.Layout.Width == 0 || p.Layout.Height == 0) {}

  bool Run() {
    const bool cursorShown = console::CursorVisible();
    console::SetAttr(kTextAttr);
    OpenWindow(kPictureSlot, 1, 1, 80, static_cast<uint8_t>(lines_), base::Cp(" Image GROB de la HP48 "), 5, kTitleAttr,
               kFrameAttr);
    HideCursor();
    Draw();  // every cell inside the frame
    if (p_.FromPng) WriteConverted();
    while (!KeyDone(ReadCommandKey())) {
    }
    CloseWindow(kPictureSlot);
    if (cursorShown) ShowCursor();
    return wrote_;
  }

 private:
  // The PNG's GROB goes to NAME.GRO at once, unless that would replace a
  // file the user did not say may go: then it waits, as a change, for S.
  void WriteConverted() {
    if (NameTaken(p_, p_.Name) && Ask(base::Cp(p_.Name + " existe : le remplacer (O/N) ?")) != Answer::Yes) {
      changed_ = true;
      DrawStatus();
      Say(base::Cp(p_.Name + " non écrit : S l'enregistre"), kHintAttr);
      return;
    }
    Save();
  }

  // False while the window stays open.
  bool KeyDone(uint8_t key) {
    if (said_) DrawHint();
    switch (key) {
      case command::Left: Move(-1, 0); break;
      case command::Right: Move(1, 0); break;
      case command::Up: Move(0, -1); break;
      case command::Down: Move(0, 1); break;
      case command::Home: Move(-static_cast<int64_t>(x_), 0); break;
      case command::End: Move(static_cast<int64_t>(p_.Layout.Width) - 1 - x_, 0); break;
      case command::PgUp: Move(0, -2 * rows_); break;
      case command::PgDn: Move(0, 2 * rows_); break;
      case ' ':
        if (empty_) break;
        p_.Toggle(x_, y_);
        changed_ = true;
        DrawPicture();
        DrawStatus();
        break;
      case 's':
      case 'S': Save(); break;
      case 'p':
      case 'P': ExportPng(); break;
      case 27: return Leave();
      default: break;
    }
    return false;
  }

  bool Leave() {
    if (!changed_) return true;
    switch (Ask(base::Cp("Enregistrer (O/N) ?"))) {
      case Answer::Yes: return Save();
      case Answer::No: return true;
      case Answer::Cancel: DrawHint(); return false;
    }
    return false;
  }

  bool Save() {
    int e = SavePicture(p_);
    if (e != 0) {
      Say(base::Cp("Non enregistré : " + WriteErrorText(e)), kAskAttr);
      return false;
    }
    wrote_ = true;
    changed_ = false;
    DrawStatus();
    Say(base::Cp("Enregistré dans " + p_.Name), kHintAttr);
    return true;
  }

  void ExportPng() {
    if (empty_) {
      Say(base::Cp("Image vide : pas de PNG"), kAskAttr);
      return;
    }
    const std::string name = SiblingName(p_.Name, ".PNG");
    if (NameTaken(p_, name) && Ask(base::Cp(name + " existe : le remplacer (O/N) ?")) != Answer::Yes) {
      DrawHint();
      return;
    }
    int e = WritePicturePng(p_, name);
    if (e != 0) {
      Say(base::Cp("PNG non écrit : " + WriteErrorText(e)), kAskAttr);
      return;
    }
    wrote_ = true;
    Say(base::Cp("Ecrit : " + name), kHintAttr);
  }

  // The question on the last row; O or N, Esc to go back to the picture.
  Answer Ask(const std::string& question) {
    Say(question, kAskAttr);
    for (;;) {
      uint8_t key = ReadCommandKey();
      if (key == 'o' || key == 'O') return Answer::Yes;
      if (key == 'n' || key == 'N') return Answer::No;
      if (key == 27) return Answer::Cancel;
    }
  }

  void Move(int64_t dx, int64_t dy) {
    if (empty_) return;
    x_ = static_cast<uint32_t>(std::clamp<int64_t>(x_ + dx, 0, p_.Layout.Width - 1));
    y_ = static_cast<uint32_t>(std::clamp<int64_t>(y_ + dy, 0, p_.Layout.Height - 1));
    // The picture scrolls just enough to keep the cursor in the window.
    if (x_ < left_) left_ = x_;
    if (x_ >= left_ + kColumns) left_ = x_ - kColumns + 1;
    if (y_ < top_) top_ = y_;
    if (y_ >= top_ + 2 * rows_) top_ = y_ - 2 * rows_ + 1;
    DrawPicture();
    DrawStatus();
  }

  uint8_t Colour(uint64_t x, uint64_t y) const {
    if (x >= p_.Layout.Width || y >= p_.Layout.Height) return kOutside;
    const bool dark = p_.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    if (x == x_ && y == y_) return dark ? kCursorOnDark : kCursorOnLight;
    return dark ? kDark : kLight;
  }

  void Draw() {
    DrawStatus();
    DrawPicture();
    DrawHint();
  }

  // Screen rows (0-based): the status at 1, the picture from 2, the hint
  // on the last row inside the frame.
  // Each row of cells shows two rows of pixels. Where both are inside the
  // picture, four columns at a time: a nibble of the upper row and the one
  // below it give the four cells at once.
  void DrawPicture() {
    using Quad = std::array<console::Cell, 4>;
    static const std::array<Quad, 256> kQuads = [] {
      const console::Cell both[4] = {TwoPixels(kLight, kLight), TwoPixels(kDark, kLight), TwoPixels(kLight, kDark),
                                     TwoPixels(kDark, kDark)};
      std::array<Quad, 256> t;
      for (unsigned i = 0; i < 256; ++i)
        for (unsigned k = 0; k < 4; ++k) t[i][k] = both[((i >> k) & 1) | ((i >> (k + 4)) & 1) << 1];
      return t;
    }();
    const hp48::GrobLayout& g = p_.Layout;
    const uint64_t end = std::min<uint64_t>(g.Width, left_ + kColumns);
    const uint64_t from = left_ & ~uint64_t{3};
    std::array<console::Cell, kColumns + 8> quads;
    std::array<console::Cell, kColumns> cells;
    for (int r = 0; r < rows_; ++r) {
      const uint64_t y = top_ + 2 * static_cast<uint64_t>(r);
      cells.fill(TwoPixels(kOutside, kOutside));
      if (y + 1 < g.Height) {
        const uint8_t* upper = p_.File.data() + hp48::kGrobRowsAt + y * g.RowBytes;
        const uint8_t* lower = upper + g.RowBytes;
        for (uint64_t x = from; x < end; x += 4) {
          const unsigned shift = x & 4;
          const unsigned u = (upper[x >> 3] >> shift) & 0xF, l = (lower[x >> 3] >> shift) & 0xF;
          std::memcpy(&quads[x - from], kQuads[u | l << 4].data(), sizeof(Quad));
        }
        std::copy(quads.begin() + (left_ - from), quads.begin() + (end - from), cells.begin());
      } else if (y < g.Height) {
        for (uint64_t x = left_; x < end; ++x) cells[x - left_] = TwoPixels(Colour(x, y), kOutside);
      }
      if (!empty_ && (y == y_ || y + 1 == y_) && x_ >= left_ && x_ < left_ + kColumns)
        cells[x_ - left_] = TwoPixels(Colour(x_, y), Colour(x_, y + 1));
      console::PutCells(1, 2 + r, cells.data(), kColumns);
    }
  }

  void DrawStatus() {
    FillAt(1, 1, kColumns, ' ', kTextAttr);
    std::string left =
        " " + p_.Name + "  " + std::to_string(p_.Layout.Width) + " x " + std::to_string(p_.Layout.Height);
    if (!p_.PngName.empty()) left += "  (de " + p_.PngName + ")";
    std::string right;
    if (empty_) {
      right = "Image vide";
    } else {
      right = "Pixel " + std::to_string(x_) + "," + std::to_string(y_) + (p_.At(x_, y_) ? " allumé" : " éteint");
    }
    if (changed_) right += "  Modifié";
    // The name on the left, the cursor on the right: one row written whole.
    std::string line = base::Cp(left);
    const std::string shown = base::Cp(right + " ");
    line.resize(kColumns - std::min<size_t>(shown.size(), kColumns), ' ');
    DrawRow(1, line + shown, kTextAttr);
  }

  void DrawHint() {
    static const std::string hint = base::Cp(kHint);
    DrawRow(lines_ - 2, hint, kHintAttr);
    said_ = false;
  }

  void Say(const std::string& cp437, uint8_t attr) {
    DrawRow(lines_ - 2, " " + cp437, attr);
    said_ = true;
  }

  // A row inside the frame, blanks after the text.
  static void DrawRow(int y, std::string cp437, uint8_t attr) {
    cp437.resize(kColumns, ' ');
    WriteAt(1, static_cast<uint8_t>(y), cp437, attr);
  }

  Picture& p_;
  const int lines_, rows_;
  const bool empty_;
  uint32_t x_ = 0, y_ = 0;       // the cursor pixel
  uint64_t left_ = 0, top_ = 0;  // the picture's pixel at the window's top left
  bool changed_ = false, wrote_ = false, said_ = false;
};

}  // namespace

bool ShowPicture(const std::string& folder, const std::string& name) {
  Picture p;
  std::vector<std::string> why;
  if (!LoadPicture(folder, name, p, why)) {
    ShowDetailsWindow(name, why);
    return false;
  }
  return PictureWindow(p).Run();
}

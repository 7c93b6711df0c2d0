// Framed windows that save and restore what they cover, direct writes into
// the screen cells, buttons with a hot letter, the cursor shape.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"

struct WindowState {
  uint8_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // 0-based screen bounds
  uint8_t CursorX = 1, CursorY = 1;                  // 1-based within the window
  uint8_t Attr = 0x07;
};

struct ScreenWindow {
  bool Open = false;
  std::string Title;  // at most 31 characters
  WindowState PreviousState;
  WindowState OwnState;
  uint8_t Style = 0;
  uint8_t TitleAttr = 0;
  uint8_t FrameAttr = 0;
  std::vector<console::Cell> SavedArea;  // frame included, row by row
};

constexpr int kWindowSlots = 10;
// Slots 1 to 10 (index 0 unused).
extern ScreenWindow WindowSlots[kWindowSlots + 1];
extern uint8_t CurrentSlot;

// The eight characters of each frame style 0 to 9: corners and edges in the
// order top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
// A table the layers share, named like the other shared globals.
extern const uint8_t FrameStyles[10][8];  // NOLINT(readability-identifier-naming)

// Slots used by the system. The error panel has a slot of its own so that it
// can open over the configuration dialog.
constexpr uint8_t kInfoSlot = 1, kListSlot = 2, kWorkSlot = 3, kDialogSlot = 4, kErrorSlot = 5, kDetailsSlot = 6,
                  kHelpSlot = 9;
constexpr uint8_t kPictureSlot = 7;  // the picture window (Alt G)

void OpenWindow(uint8_t slot, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const std::string& title, uint8_t style,
                uint8_t titleAttr, uint8_t frameAttr);
void CloseWindow(uint8_t slot);
void SelectWindow(uint8_t slot, uint8_t redraw);
void DrawFrame(const std::string& title, uint8_t style, uint8_t titleAttr, uint8_t frameAttr);
void WriteAt(uint8_t x, uint8_t y, const std::string& text, uint8_t attr);
void FillAt(uint8_t x, uint8_t y, uint8_t count, uint8_t ch, uint8_t attr);
void DrawButton(const std::string& label, uint8_t x, uint8_t y, uint8_t attr, uint8_t shadowAttr);
void FillWindow(uint8_t ch, uint8_t attr);
void SaveWindowState(WindowState& state);
void RestoreWindowState(const WindowState& state);
void ExpandWindow();
uint16_t WindowAreaSize();
void SaveWindowArea(std::vector<console::Cell>& buffer);
void RestoreWindowArea(const std::vector<console::Cell>& buffer);
void ShowCursor();
void HideCursor();

// Closes every slot's bookkeeping without touching the screen (tests).
void ResetWindows();

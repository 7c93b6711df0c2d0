// The entries of the current folder, the marked files and the information panel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/commands.h"

struct FolderEntry {
  uint8_t Attributes = 0;
  int32_t Size = 0;
  std::string Name;  // 8.3, at most 12
};

constexpr int kMaxFolderEntries = 512;
extern std::vector<FolderEntry> FolderEntries;  // entries 1..EntryCount at [0..EntryCount-1]
extern uint16_t EntryCount;
extern int16_t CurrentEntry;
extern int8_t CursorRow;

// Rows inside the folder list window: ScreenLines - 2.
int ListRows();

// Re-reads CurrentFolder into FolderEntries and redraws the information panel.
void DrawStatusPanel();
// Row 1 of the information panel: the number of records of the catalogue,
// or " Pas de BIBLE HP".
std::string CatalogueLine();
// Row 5 of the information panel: " Transfert : COM1 9600 Xmodem".
std::string TransferLine();

std::string FormatEntryLine(int n);
std::string MarkedName(const std::string& line);
void DrawListLine(int n, bool highlighted);
// Enter on a folder line. False when the folder could not be entered (code 10
// shown); the list and the panel are then unchanged.
bool EnterFolder();
bool MarkEntry();
void ClearMarks();

// Back to the start values, the marks included (tests).
void ResetFolderList();

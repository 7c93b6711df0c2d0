// Fixed-width texts and numbers for the screen, the records and the reports.
// Texts are CP437 byte strings of at most 255 characters.
#pragma once
#include <cstdint>
#include <string>

// Fill character of PadRight and TrimRight; 0 at start. Callers set it just
// before use and put it back to 0.
extern char PadChar;

std::string NumberText(int32_t n);
std::string RepeatChar(char ch, int count);
std::string ZeroPad(int16_t n, int w);
std::string PadRight(const std::string& s, int width);
std::string TrimRight(const std::string& s);
std::string ReplaceChar(const std::string& s, char oldCh, char newCh);
std::string UpperCase(const std::string& s);
std::string FileNameOfPath(const std::string& path);

// Cuts a text to a declared maximum length, as assigning to a shorter field does.
std::string Cut(const std::string& s, size_t maxLen);

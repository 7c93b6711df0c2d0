// The error panel and the key wait shared by every command.
#pragma once
#include <cstdint>
#include <string>

#include "screen/error_codes.h"

// The fixed 22-character text of an error code (0 to 13), CP437.
const std::string& ErrorText(ErrorCode code);
bool ErrorIsFatal(ErrorCode code);

// Shows the panel for code and waits for a key, which stays in the keyboard
// buffer. Returns for codes 0 and 9 to 13; codes 1 to 8 end the program
// with exit code 1 (base::ProgramExit), and once the terminal is back the
// panel's text goes to standard error, followed by why (UTF-8 lines that say
// what was looked for, each ended by a line feed).
void ShowError(ErrorCode code, const std::string& why = {});

// What standard error reads after a fatal code: "vorlane : erreur 1 :
// HP48.INI inexistant !", then why.
std::string FatalMessage(ErrorCode code, const std::string& why);

// Empties the keyboard type-ahead.
void FlushKeyboard();
// FlushKeyboard, then waits until a key is available without taking it.
void WaitKey();

// HP48 objects checked before they go to the calculator: a damaged library
// can crash it and cost its whole memory.
#pragma once
#include <string>

#include "hp48/object.h"
#include "transfer/marked.h"

// The report of a file given by its DOS path; found is false when the file
// cannot be opened or read (the report is then that of an empty file).
hp48::ObjectReport ExamineDosFile(const std::string& dosPath, bool& found);

// Before the first packet of a send: every marked HP48 binary file is
// examined; for each damaged one the work area names it and asks whether
// to send it anyway (O/N, N by default). send[n] is false for the files
// left out. The work area is cleared again when a question was asked, so
// the send starts on the screen it always has.
void CheckMarkedFiles(bool (&send)[kMaxMarkedFiles]);

// One file, shown as shownName: true when it is to be sent (it is not a
// damaged HP48 binary file, or the user said O). asked is set when the
// question was put.
bool CheckBeforeSend(const std::string& dosPath, const std::string& shownName, bool& asked);

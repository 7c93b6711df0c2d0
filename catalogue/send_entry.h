// PgUp in the catalogue browser: the file of the record shown sent to the
// calculator from ConfiguredFolder\<its catalogue>.
#pragma once
#include <string>

void SendCatalogueEntry();

// The DOS path of the record's file, looked for where the send looks for it;
// empty when the record's catalogue or name cannot name a file there.
std::string CatalogueEntryPath();
// Alt I in the browsers: the details window of the record's file.
void ShowRecordFileDetails();

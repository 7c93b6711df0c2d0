// PgUp in the catalogue browser: the file of the record shown sent to the
// calculator from ConfiguredFolder\<its catalogue>.
#pragma once

void SendCatalogueEntry();

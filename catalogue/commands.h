// The catalogue commands of the main screen.
#pragma once

void UpdateBible();      // Alt M: catalogue update
void EditBible();        // Alt R: catalogue editor
void WriteStatistics();  // Alt S: statistics report

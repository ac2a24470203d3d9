#pragma once

class QAction;
class WorkingState;

// The "Pošlji" command: a list read from a .dat file takes its sending name with ".csv" and the
// mail window sends it modally, after a question when the company has sent this list before. After
// a failure the command stays enabled while the list is there, so it can be sent again once the
// settings are mended; a list the server accepted is never offered again.
void posljiSeznam(WorkingState &s, QAction *poslji1);

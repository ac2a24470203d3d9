#pragma once

class QAction;
class WorkingState;

// The "Pošlji" command: a list read from a .dat file takes its sending name with ".csv", the
// mail window sends it modally, and the command stays disabled afterwards whatever the outcome
// (a failed send is retried by processing the list again).
void posljiSeznam(WorkingState &s, QAction *poslji1);

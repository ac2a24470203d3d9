/*
 * Constructor and destructor are defined here, where IniFile is a complete type, so the unique_ptr
 * member can delete it.
 */
#include "workingstate.h"

#include "inifile.h"

WorkingState::WorkingState() = default;
WorkingState::~WorkingState() = default;

#pragma once

#include <QIcon>

// The program's icon, for its windows and the about box.
QIcon ikonaPrograma();

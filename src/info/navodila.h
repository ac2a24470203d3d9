#pragma once

#include <QString>

class QWidget;

// Says that the instructions at `naslov` could not be opened and shows the address in a field from
// which it can be copied; modal over `lastnik`.
void pokaziNaslovNavodil(QWidget *lastnik, const QString &naslov);

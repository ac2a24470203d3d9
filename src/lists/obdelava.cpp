#include "obdelava.h"

#include "workingstate.h"

RezultatObdelave obdelajCSV(WorkingState &, const ParametriObdelave &, const PovratniKlici &) {
    return {};
}

RezultatObdelave obdelajDAT(WorkingState &, const ParametriObdelave &, const PovratniKlici &) {
    return {};
}

RezultatObdelave obdelajSeznam(WorkingState &, const ParametriObdelave &, const PovratniKlici &) {
    return {};
}

QString urediPodpicja(const QString &what) {
    return what;
}

QList<VrsticaMreze> vrsticeMreze(const QStringList &) {
    return {};
}

#include "viri.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated initialiser, which lives in the global namespace.
static void registrirajVire() {
    Q_INIT_RESOURCE(viri);
}

void viri::zagotovi() {
    static const bool registrirano = (registrirajVire(), true);
    Q_UNUSED(registrirano);
}

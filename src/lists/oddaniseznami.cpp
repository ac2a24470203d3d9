#include "oddaniseznami.h"

QString vprasanjeOddanih(int oddanih, const QString &datum, const QString &naziv) {
    // The verb and the noun follow the number: one, two, three or four, and five and more.
    const int ostanek = oddanih % 100;
    const char *oblika = ostanek == 1                   ? "je bil že poslan %1 seznam"
                         : ostanek == 2                 ? "sta bila že poslana %1 seznama"
                         : ostanek == 3 || ostanek == 4 ? "so bili že poslani %1 seznami"
                                                        : "je bilo že poslanih %1 seznamov";
    return QStringLiteral("Za podjetje %1 in datum plačila %2 ").arg(naziv, datum) +
           QString::fromUtf8(oblika).arg(oddanih) +
           QStringLiteral(".\rSte izbrali pravilen datum? ");
}

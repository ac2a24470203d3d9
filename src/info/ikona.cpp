/*
 * Calls viri::zagotovi() before building the icon from viri::ikona, on every call.
 */
#include "ikona.h"

#include "viri.h"

QIcon ikonaPrograma() {
    viri::zagotovi();
    return QIcon(viri::ikona);
}

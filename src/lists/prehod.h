#pragma once

// The pass of processing on the list's own units (windows-1250 bytes or UTF-16), and what the
// manual entry grid reads of a row again when it is shown. Inside the list engine only; callers
// use obdelaj() and obdelajSeznam() (obdelava.h).

#include "obdelava.h"

#include <string_view>

namespace prehod {

// One pass over `besedilo` (the whole text of the list).
RezultatObdelave izvedi(std::string_view besedilo, const OkvirObdelave &okvir,
                        const PovratniKlici &klici,
                        const std::vector<PrejemnikVrstic *> &prejemniki);
RezultatObdelave izvedi(std::u16string_view besedilo, const OkvirObdelave &okvir,
                        const PovratniKlici &klici,
                        const std::vector<PrejemnikVrstic *> &prejemniki);

// A payment line as the processed list has it (tax number, ";", amount) and what followed the
// amount in the line as read, for a line the pass kept; `stotini` answers its question on cents.
struct VrsticaZaMrezo {
    QString vrstica;
    QString zaZneskom;
};
VrsticaZaMrezo vrsticaZaMrezo(QStringView prebrana, bool dat, std::optional<bool> stotini);

} // namespace prehod

// The printed DARF: the plain sheet (the form drawn as a text box) and the pre-printed official
// form, written through the print device of every printout.
#pragma once

#include "tx/payments/darf.h"
#include "tx/reports/print_device.h"

namespace tx::payments {

// QUEMOD of a DARF job: 1 the plain sheet, 2 the payment site, 3 the pre-printed form.
enum class DarfSheet { Plain = 1, Site = 2, PrePrinted = 3 };

// IMPRDARF: the copies of one DARF. A DARF starts a new page; on a plain sheet and on the
// pre-printed form at least two copies are printed. `NDESLOC` moves the pre-printed form's
// values down. A DARF without principal prints nothing.
void printDarf(reports::PrintDevice& device, const Darf& d, const tax::Edition& e, DarfSheet sheet, int copies,
               int NDESLOC = 0);

}  // namespace tx::payments

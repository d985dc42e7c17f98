// Format: the classic formatting of numbers and dates by a pattern.
#pragma once

#include "platform/runtime/variant.h"

#include <QString>

namespace rt {

// Format(value[, pattern]).
// - An empty pattern gives the value's plain text (Variant::toString); Null
//   gives "".
// - Date patterns (letters y, m, d, h, n, s, w, q, c, AM/PM, A/P): yyyy, yy,
//   y (day of year), m/mm (month, or minutes right after an h/hh token or
//   right before an s/ss token), mmm/mmmm (Chinese month name), d/dd,
//   ddd/dddd (Chinese weekday name), w (weekday, Sunday = 1), ww (week of
//   year), q (quarter), h/hh (24-hour unless AM/PM or A/P appears), n/nn,
//   s/ss, c (the date's plain text). Everything else is written as it is;
//   "quoted" text and \x are literal. A value that is no date and no number
//   is returned unchanged.
// - Number patterns: 0 (digit, zero shown), # (digit when significant), .
//   (decimal point), , between digit places (thousands groups), % (times
//   100), literal text before and after; up to three sections separated by
//   ";" (positive; negative; zero). Rounding is half away from zero on the
//   value's 15-digit decimal form. A text that is no number is returned
//   unchanged.
// - Named formats: "General Number", "Fixed", "Standard", "Percent",
//   "General Date", "Long Date", "Short Date", "Long Time", "Short Time",
//   "Yes/No", "True/False", "On/Off".
QString Format(const Variant& value, const QString& pattern = QString());

}  // namespace rt

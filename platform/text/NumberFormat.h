// The user's regional number conventions.
#pragma once

namespace telso::text {

// The decimal separator of the user's numeric locale (LC_NUMERIC / LANG
// from the environment, as the C library resolves them), read once and
// cached. A locale that cannot be set, or whose separator is not a single
// byte, gives '.'. The process's own numeric locale is left as it was.
char RegionalDecimalSeparator();

}  // namespace telso::text

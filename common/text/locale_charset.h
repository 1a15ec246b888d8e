// The character set of the locale the program runs in.
#pragma once

// locale_charset.cpp
// True when the locale's character set (LC_CTYPE, as set at program start)
// is UTF-8: glyphs then go out as UTF-8, otherwise as ASCII look-alikes.
bool LocaleIsUtf8();

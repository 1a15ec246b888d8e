// Asks the C library which character set the locale has.
#include "locale_charset.h"

#include <langinfo.h>

#include <cstring>

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

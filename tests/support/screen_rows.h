// Screens read back for comparison: a row's text as code-page-437 bytes and
// its attributes as two hexadecimal digits per cell ("0F0F07...").
#pragma once

#include <string>

#include "screen.h"

std::string ScreenRowText(const ScreenImage& screen, int row, int first_column = 1,
                          int last_column = kScreenColumns);
std::string ScreenRowAttributes(const ScreenImage& screen, int row, int first_column = 1,
                                int last_column = kScreenColumns);
// The same of the console's cell buffer.
std::string Row(int row, int first_column = 1, int last_column = kScreenColumns);
std::string Attributes(int row, int first_column = 1, int last_column = kScreenColumns);
